#pragma once

#include "platform/desktop.h"

namespace tallowmere {

// The desktop as Qt shows it: the pointer and the screens. It does not watch other
// applications, so it reports no accessibility trust, no frontmost application, no drag and
// no monitor, and the program honestly asks for the trust it cannot use. Needs a
// QGuiApplication.
class QtDesktop : public Desktop {
public:
  Point pointer() override;
  // Qt tells the buttons only of events that reach the program's own windows.
  std::uint32_t pressedButtons() override;
  std::vector<Screen> screens() override;
  std::optional<Application> frontmost() override { return std::nullopt; }
  std::unique_ptr<EventMonitor> monitor(std::function<void(MouseEvent)>) override {
    return nullptr;
  }
  std::vector<std::string> dragTypes() override { return {}; }
  bool trusted() override { return false; }
  bool trustKnown() override { return true; }
  void watchTrust(std::function<void()>) override {}
  void promptTrust() override {}
  // Asking changes nothing here.
  bool trustPromptAsks() override { return true; }
};

} // namespace tallowmere
