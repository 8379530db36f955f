#pragma once

#include <memory>
#include <string>

namespace tallowmere {

// The desktop's accessibility switch: the org.a11y.Status IsEnabled property of the
// accessibility bus launcher (org.a11y.Bus) on the session bus, which assistive tools read
// and the desktop's own accessibility setting writes. Main thread only.
class AccessibilitySwitch {
public:
  // On the bus at this D-Bus address; on the session bus when it is empty.
  explicit AccessibilitySwitch(std::string address = {});
  AccessibilitySwitch(const AccessibilitySwitch&) = delete;
  AccessibilitySwitch& operator=(const AccessibilitySwitch&) = delete;
  ~AccessibilitySwitch();

  // The launcher answers and IsEnabled is true; false when the bus or the launcher is
  // unreachable.
  bool enabled();
  // Sets IsEnabled to true; never fails.
  void enable();

private:
  struct Bus;
  std::unique_ptr<Bus> bus_;
};

} // namespace tallowmere
