#pragma once

#include "platform/element_tree.h"
#include "platform/geometry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace tallowmere {

class SimElementTree;

// One element of a simulated tree, built by chaining:
//   auto& row = window.add(Role::row, {{0, 40}, {600, 25}});
//   row.add(Role::cell).set(Attribute::url, Url::file("/Users/ann/Docs", true));
// Attribute::role comes from add(); the children, parent and window (the nearest window
// above) follow from the shape of the tree. set() and fail() override any of them.
class SimElement final : public ElementObject, public std::enable_shared_from_this<SimElement> {
public:
  // A child; the last one added lies on top.
  SimElement& add(Role role);
  SimElement& add(Role role, Rect frame);
  // Where the element is hit, in accessibility coordinates; without one it is never hit
  // itself, though its children may be.
  SimElement& frame(Rect frame);

  SimElement& set(Attribute name, std::string text);
  SimElement& set(Attribute name, const char* text) { return set(name, std::string(text)); }
  SimElement& set(Attribute name, Url url);
  SimElement& set(Attribute name, const SimElement& element);
  SimElement& set(Attribute name, std::vector<const SimElement*> elements);
  SimElement& set(Attribute name, Role role);
  SimElement& set(Attribute name, OtherValue other);
  // The attribute reads as absent: the service reports an error.
  SimElement& fail(Attribute name);
  // The attribute answers after `seconds`; a read with a shorter time-out fails.
  SimElement& slow(Attribute name, double seconds);
  // The owning process, instead of the application's; failPid() makes it unreadable.
  SimElement& setPid(std::int32_t pid);
  SimElement& failPid();
  // The window was closed: it is no longer among the open windows, though it still answers as
  // a stale element does.
  SimElement& close();

  SimElement* parent() const { return parent_; }
  const std::vector<std::shared_ptr<SimElement>>& children() const { return children_; }
  // The time-out last set through the tree; 0 when never set (the service's default).
  double timeout() const { return timeout_; }

private:
  friend class SimElementTree;
  using Stored = std::variant<std::string, Url, const SimElement*, std::vector<const SimElement*>,
                              Role, OtherValue>;

  SimElement(SimElement* parent, Role role);
  std::optional<AttributeValue> read(Attribute name) const;
  double delay(Attribute name) const;
  std::optional<std::int32_t> owner() const;
  const SimElement* hit(Point p) const;
  Element handle() const { return shared_from_this(); }

  SimElement* parent_;
  std::vector<std::shared_ptr<SimElement>> children_;
  std::optional<Rect> frame_;
  // Links between elements are plain pointers: the tree owns every element through its
  // children, so no value can keep a cycle alive.
  std::map<Attribute, Stored> values_;
  std::set<Attribute> failures_;
  std::map<Attribute, double> delays_;
  std::optional<std::int32_t> pid_;
  bool pidFails_ = false;
  bool closed_ = false;
  std::string identifier_; // an application's
  mutable double timeout_ = 0;
};

// An accessibility tree described by a test, for one thread. Requests are answered at once,
// on a clock of its own that each request moves on by its delay, or by its time-out when it
// fails for being slower. It serves one resolution at a time: a deadline set on any element
// holds for all of them, and requests made once it has passed fail without waiting.
class SimElementTree final : public ElementTree {
public:
  // The service's answer when a request cannot complete, and its default time-out.
  static constexpr std::int32_t cannotComplete = -25204;
  static constexpr std::int32_t illegalArgument = -25201;
  static constexpr double defaultTimeout = 6.0;

  SimElementTree();
  ~SimElementTree() override;

  // The application element of a process, with the application's identifier; everything added
  // below it belongs to that process. Applications added later lie on top.
  SimElement& application(std::int32_t pid, std::string identifier = {});
  // Element-at-point requests fail with `result` (none: they work again).
  void failHitTest(std::optional<std::int32_t> result = cannotComplete) { hitFailure_ = result; }
  // Element-at-point requests take `seconds`, failing beyond the system-wide time-out.
  void slowHitTest(double seconds) { hitDelay_ = seconds; }
  SimElement& systemElement() { return *system_; }

  Element systemWide() override { return system_->handle(); }
  ElementAtPoint elementAt(const Element& systemWide, float x, float y) override;
  std::optional<std::int32_t> pid(const Element& element) override;
  std::optional<AttributeValue> attribute(const Element& element, Attribute name) override;
  void setTimeout(const Element& element, double seconds) override;
  double clock() override { return now_; }
  void setDeadline(const Element&, double deadline) override { deadline_ = deadline; }
  // Each Role::window not closed, directly below an application of those asked, by its
  // Attribute::document (a file URL, as a URL or a text, or a path); the windows added later,
  // and of applications added later, first.
  std::vector<Url> foldersInWindows(const std::vector<std::string>& applications,
                                    double deadline) override;

  // Requests made once the deadline had passed.
  std::size_t late() const { return late_; }

private:
  // Whether a request to the element that takes `delay` answers before its time-out and the
  // deadline; the clock moves on meanwhile.
  bool answers(const SimElement& element, double delay);
  bool answers(const SimElement& element, double delay, std::optional<double> deadline);

  std::shared_ptr<SimElement> system_;
  std::vector<std::shared_ptr<SimElement>> applications_;
  std::optional<std::int32_t> hitFailure_;
  double hitDelay_ = 0;
  double now_ = 0;
  std::optional<double> deadline_;
  std::size_t late_ = 0;
};

} // namespace tallowmere
