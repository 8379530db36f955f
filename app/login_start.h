#pragma once

#include "platform/services.h"

#include <functional>
#include <memory>
#include <string>

namespace tallowmere {

// Whether the desktop session starts the program when the user logs in, as the tray menu and
// the setup's ready card switch it: off until the user turns it on. What the session will do
// is the truth; a change that cannot be made leaves the switch as it was. Main thread only.
// Owned through a shared_ptr, so that the menu and the setup can hold it weakly.
class LoginStart {
  struct Key {
    explicit Key() = default;
  };

public:
  // The services must outlive it.
  static std::shared_ptr<LoginStart> create(Services& services);
  LoginStart(Key, Services& services) : services_(services) {}
  LoginStart(const LoginStart&) = delete;
  LoginStart& operator=(const LoginStart&) = delete;

  // Asks the session again, as at launch.
  void read();
  bool on() const { return on_; }
  void set(bool on);
  void toggle() { set(!on_); }

  // The switch's standing after every read and change, for those that show it.
  std::function<void(bool on)> changed;
  // A change that could not be made, in the words the user reads.
  std::function<void(const std::string& text)> note;

private:
  Services& services_;
  bool on_ = false;
};

} // namespace tallowmere
