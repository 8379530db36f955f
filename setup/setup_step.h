#pragma once

#include "platform/services.h"

#include <array>
#include <optional>
#include <string_view>

namespace tallowmere {

// One step of the setup, in the order the flow walks them: Accessibility, the three folder
// steps, then ready. Compares, switches and orders (in a std::set) as its Value.
class SetupStep {
public:
  enum Value { accessibility = 0, desktop = 1, documents = 2, downloads = 3, ready = 4 };

  constexpr SetupStep(Value value = accessibility) : value_(value) {}
  // None for a raw value outside 0-4.
  static constexpr std::optional<SetupStep> fromRawValue(int raw) {
    if (raw < accessibility || raw > ready) return std::nullopt;
    return SetupStep(static_cast<Value>(raw));
  }
  static constexpr std::array<SetupStep, 5> allCases() {
    return {accessibility, desktop, documents, downloads, ready};
  }

  constexpr operator Value() const { return value_; }
  explicit operator bool() const = delete;
  constexpr int rawValue() const { return value_; }

  std::string_view title() const;
  // The name of the system symbol that stands for the step.
  std::string_view symbol() const;
  // The folder whose access the step asks for; present exactly for the folder steps.
  std::optional<UserFolder> directory() const;
  bool isFolder() const { return directory().has_value(); }
  std::string_view explanation() const;

private:
  Value value_;
};

} // namespace tallowmere
