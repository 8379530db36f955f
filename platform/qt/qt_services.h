#pragma once

#include "platform/linux/linux_services.h"

#include <Qt>

namespace tallowmere {

// The Linux session's services with what needs the windowing toolkit: a real alert, the
// keyboard's modifiers, and termination through the application's event loop. Needs a
// QApplication.
class QtServices : public LinuxServices {
public:
  using LinuxServices::LinuxServices;

  // A modal message box above other windows.
  void alert(const std::string& title, const std::string& text) override;
  // Leaves the application's event loop once the current event is handled.
  void terminate() override;
  // An accessory program has no window of its own to raise; its alerts raise themselves.
  void activate() override {}
  // Ctrl copies and Shift moves, as in the desktop's file managers; Alt, which moves windows
  // on some desktops, means nothing here.
  std::uint64_t modifierFlags() override;
};

// The Modifier bits of these held keys.
std::uint64_t modifierBits(Qt::KeyboardModifiers held);

} // namespace tallowmere
