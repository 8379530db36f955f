#pragma once

#include "platform/desktop.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// A desktop that a test scripts. It starts with one 1440 × 900 screen, no frontmost
// application, no drag and no trust. Button events go to the installed monitors at once,
// as the user's hand would send them to another application.
class SimDesktop final : public Desktop {
public:
  SimDesktop();
  ~SimDesktop() override;

  Point pointer() override { return pointer_; }
  std::uint32_t pressedButtons() override { return pressed_ ? leftButton : 0; }
  std::vector<Screen> screens() override { return screens_; }
  std::optional<Application> frontmost() override { return frontmost_; }
  std::unique_ptr<EventMonitor> monitor(std::function<void(MouseEvent)> handler) override;
  std::vector<std::string> dragTypes() override { return dragTypes_; }
  bool trusted() override { return trusted_; }
  bool trustKnown() override { return trustKnown_; }
  void watchTrust(std::function<void()> changed) override { trustWatch_ = std::move(changed); }
  void promptTrust() override { ++prompts_; }
  bool trustPromptAsks() override { return promptAsks_; }

  // The left button goes down where the pointer is, or at `at` (the pointer goes there first).
  void press();
  void press(Point at);
  // The pointer moves; with the button held, the monitors see a drag event.
  void move(Point to);
  void moveBy(double dx, double dy) { move({pointer_.x + dx, pointer_.y + dy}); }
  // The pointer moves with no event reaching the monitors, as when they are not told.
  void slide(Point to) { pointer_ = to; }
  void slideBy(double dx, double dy) { slide({pointer_.x + dx, pointer_.y + dy}); }
  // The left button comes up; the monitors see it unless `seen` is false (a release over one
  // of the program's own windows, which a global monitor never sees).
  void release(bool seen = true);
  // A drag from a file manager: the drag offers `types`, then the button goes down at `at`
  // and a first drag event follows. The offer stays until the next one, as a real drag's
  // types do.
  void drag(Point at, std::vector<std::string> types = {std::string(DragType::fileURL)});
  void offer(std::vector<std::string> types) { dragTypes_ = std::move(types); }

  void setFrontmost(std::optional<Application> application) { frontmost_ = std::move(application); }
  void setScreens(std::vector<Screen> screens) { screens_ = std::move(screens); }
  void setTrusted(bool trusted) { trusted_ = trusted; }
  // False: trusted() has no answer yet, until announceTrust.
  void setTrustKnown(bool known) { trustKnown_ = known; }
  // Trust changes and the desktop tells, as an answer that arrives from another process.
  void announceTrust(bool trusted) {
    trusted_ = trusted;
    trustKnown_ = true;
    if (const auto copy = trustWatch_) copy();
  }
  // False: a prompt switches trust on for the whole desktop, as X11's accessibility switch.
  void setTrustPromptAsks(bool asks) { promptAsks_ = asks; }

  std::size_t monitors() const;
  std::size_t prompts() const { return prompts_; }

private:
  struct Installed;
  class Handle;
  void send(MouseEvent event);

  Point pointer_;
  bool pressed_ = false;
  std::vector<Screen> screens_;
  std::optional<Application> frontmost_;
  std::vector<std::string> dragTypes_;
  bool trusted_ = false;
  std::size_t prompts_ = 0;
  bool promptAsks_ = true;
  std::function<void()> trustWatch_;
  bool trustKnown_ = true;
  std::vector<std::shared_ptr<Installed>> monitors_;
};

} // namespace tallowmere
