#include "platform/sim/sim_desktop.h"

#include <algorithm>

namespace tallowmere {

struct SimDesktop::Installed {
  std::function<void(MouseEvent)> handler;
  bool active = true;
};

// Removal needs no way back to the desktop, so a handle may outlive it.
class SimDesktop::Handle final : public EventMonitor {
public:
  explicit Handle(std::shared_ptr<Installed> installed) : installed_(std::move(installed)) {}
  ~Handle() override {
    installed_->active = false;
    installed_->handler = nullptr;
  }

private:
  std::shared_ptr<Installed> installed_;
};

SimDesktop::SimDesktop() : screens_{{{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}} {}

SimDesktop::~SimDesktop() = default;

std::unique_ptr<EventMonitor> SimDesktop::monitor(std::function<void(MouseEvent)> handler) {
  auto installed = std::make_shared<Installed>();
  installed->handler = std::move(handler);
  monitors_.push_back(installed);
  return std::make_unique<Handle>(installed);
}

void SimDesktop::send(MouseEvent event) {
  std::erase_if(monitors_, [](const auto& m) { return !m->active; });
  // A handler may install or remove monitors; those it removes hear nothing more.
  const auto snapshot = monitors_;
  for (const auto& installed : snapshot) {
    if (!installed->active) continue;
    const auto handler = installed->handler;
    handler(event);
  }
}

void SimDesktop::press() {
  pressed_ = true;
  send(MouseEvent::leftDown);
}

void SimDesktop::press(Point at) {
  pointer_ = at;
  press();
}

void SimDesktop::move(Point to) {
  pointer_ = to;
  if (pressed_) send(MouseEvent::leftDragged);
}

void SimDesktop::release(bool seen) {
  pressed_ = false;
  if (seen) send(MouseEvent::leftUp);
}

void SimDesktop::drag(Point at, std::vector<std::string> types) {
  offer(std::move(types));
  press(at);
  send(MouseEvent::leftDragged);
}

std::size_t SimDesktop::monitors() const {
  return static_cast<std::size_t>(
      std::count_if(monitors_.begin(), monitors_.end(), [](const auto& m) { return m->active; }));
}

} // namespace tallowmere
