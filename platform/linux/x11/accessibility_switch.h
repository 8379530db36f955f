#pragma once

#include "platform/linux/descriptor_watch.h"

#include <functional>
#include <memory>
#include <string>

namespace tallowmere {

// The desktop's accessibility switch: the org.a11y.Status IsEnabled property of the
// accessibility bus launcher (org.a11y.Bus) on the session bus, which assistive tools read
// and the desktop's own accessibility setting writes. Nothing here waits for the launcher:
// calls go out at once and their answers come back through the program's loop. Main thread
// only.
class AccessibilitySwitch {
public:
  // On the bus at this D-Bus address, or the session bus when it is empty, with the answers
  // read when the loop sees them through `watch`; throws std::system_error when the loop
  // cannot watch for them.
  AccessibilitySwitch(std::string address, const DescriptorWatch& watch);
  AccessibilitySwitch(const AccessibilitySwitch&) = delete;
  AccessibilitySwitch& operator=(const AccessibilitySwitch&) = delete;
  ~AccessibilitySwitch();

  // What the launcher last said of IsEnabled, at once: false until it has answered, and while
  // the bus or the launcher is unreachable. Asks it again unless a question is under way.
  bool enabled();
  // Whether a question has been answered, or has failed, since the switch was made.
  bool known() const;
  // Asks the launcher to set IsEnabled to true, then asks for it again; never fails.
  void enable();
  // Called on the main thread with the first answer and whenever one differs from the one
  // before; replaces any earlier closure.
  void onChange(std::function<void(bool enabled)> changed);

  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace tallowmere
