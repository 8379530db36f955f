#include "platform/sim/sim_windows.h"

#include <algorithm>

namespace tallowmere {

SimWindows::SimWindow::SimWindow(SimWindows& owner, Size size, WindowStyle style)
    : owner_(owner), style_(style), frame_{{0, 0}, size} {}

SimWindows::SimWindow::~SimWindow() {
  std::erase(owner_.live_, this);
  if (owner_.key_ == this) owner_.key_ = nullptr;
}

void SimWindows::SimWindow::setContent(std::shared_ptr<WindowContent> content) {
  content_ = std::move(content);
  ++contents_;
}

void SimWindows::SimWindow::center() {
  frame_.origin = {screen.midX() - frame_.size.width / 2, screen.midY() - frame_.size.height / 2};
  ++centred_;
}

void SimWindows::SimWindow::showAndFocus() {
  visible_ = true;
  owner_.key_ = this;
  ++fronted_;
}

void SimWindows::SimWindow::close() {
  if (!visible_) return;
  if (const auto told = delegate_) told();
  visible_ = false;
}

SimWindows::~SimWindows() = default;

std::unique_ptr<Window> SimWindows::makeWindow(Size contentSize, const WindowStyle& style) {
  auto window = std::make_unique<SimWindow>(*this, contentSize, style);
  live_.push_back(window.get());
  ++made_;
  if (const auto told = onMake) told();
  return window;
}

SimWindows::SimWindow* SimWindows::key() const {
  return key_ != nullptr && key_->visible() ? key_ : nullptr;
}

void SimWindows::chooseFolder(const std::string& title,
                              std::function<void(std::optional<std::string>)> chosen) {
  if (chosen_) {
    if (chosen) chosen(std::nullopt);
    return;
  }
  chooserTitle_ = title;
  chosen_ = std::move(chosen);
}

void SimWindows::answerChooser(std::optional<std::string> folder) {
  auto chosen = std::move(chosen_);
  chosen_ = nullptr;
  if (chosen) chosen(std::move(folder));
}

} // namespace tallowmere
