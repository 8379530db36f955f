#pragma once

#include "platform/element_tree.h"

namespace tallowmere {

// The element tree of a program that has no accessibility trust: every request fails as the
// service does when it is not allowed.
class UntrustedElementTree final : public ElementTree {
public:
  // The accessibility service's answer to a program it does not trust.
  static constexpr std::int32_t notAllowed = -25211;

  Element systemWide() override;
  ElementAtPoint elementAt(const Element&, float, float) override { return {notAllowed, nullptr}; }
  std::optional<std::int32_t> pid(const Element&) override { return std::nullopt; }
  std::optional<AttributeValue> attribute(const Element&, Attribute) override {
    return std::nullopt;
  }
  void setTimeout(const Element&, double) override {}
  double clock() override;
  // Nothing here waits.
  void setDeadline(const Element&, double) override {}
  std::vector<Url> foldersInWindows(const std::vector<std::string>&, double) override { return {}; }
};

} // namespace tallowmere
