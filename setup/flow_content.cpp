#include "setup/flow_content.h"

#include "setup/messages.h"

#include <algorithm>

namespace tallowmere {

FlowContent::FlowContent(Loop& loop, std::shared_ptr<SetupFlow> shown)
    : flow(std::move(shown)), loop_(loop) {}

void FlowContent::follow() {
  following_ = flow->observe([weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->changed();
  });
}

std::shared_ptr<void> FlowContent::observe(std::function<void()> changed) {
  auto handle = std::make_shared<std::function<void()>>(std::move(changed));
  std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
  observers_.push_back(handle);
  return handle;
}

void FlowContent::changed() {
  // The flow tells before it changes: the new state is read once the operation is over.
  if (pending_) return;
  pending_ = true;
  loop_.post([weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self) return;
    self->pending_ = false;
    std::vector<std::shared_ptr<std::function<void()>>> live;
    for (const auto& observer : self->observers_) {
      if (auto held = observer.lock()) live.push_back(std::move(held));
    }
    for (const auto& observer : live) {
      if (*observer) (*observer)();
    }
  });
}

void FlowContent::setConfirmReset(bool value) {
  if (confirmReset_ == value) return;
  changed();
  confirmReset_ = value;
}

std::function<void()> FlowContent::act(void (SetupFlow::*operation)()) {
  return [weak = std::weak_ptr<SetupFlow>(flow), operation] {
    if (const auto held = weak.lock()) (held.get()->*operation)();
  };
}

std::vector<ViewControl> FlowContent::accessibilityActions() {
  const bool enabled = !flow->resetting();
  const std::weak_ptr<FlowContent> weak = weak_from_this();
  std::vector<ViewControl> row;
  if (flow->canResetAccess())
    row.push_back(ViewControl::of({message::resetAccessAsk, enabled, false, [weak] {
                                     if (const auto self = weak.lock()) self->setConfirmReset(true);
                                   }}));
  row.push_back(ViewControl::spacer());
  // Without a settings page the re-check is what Return does.
  const bool settingsPage = flow->hasSettings(SettingsPage::accessibility);
  row.push_back(
      ViewControl::of({message::checkAgain, enabled, !settingsPage, act(&SetupFlow::request)}));
  if (settingsPage)
    row.push_back(
        ViewControl::of({message::openSettings, enabled, true, act(&SetupFlow::settings)}));
  return row;
}

std::optional<Confirmation> FlowContent::confirmation(bool rowShown) {
  if (!rowShown || !flow->canResetAccess()) confirmReset_ = false;
  if (!confirmReset_) return std::nullopt;
  const std::weak_ptr<FlowContent> weak = weak_from_this();
  return Confirmation{
      message::resetQuestion,
      message::resetExplained,
      {message::cancel, true, false,
       [weak] {
         if (const auto self = weak.lock()) self->setConfirmReset(false);
       }},
      {message::resetAccess, true, false,
       [weak] {
         const auto self = weak.lock();
         if (!self) return;
         self->setConfirmReset(false);
         self->flow->resetConfirmed();
       }},
  };
}

} // namespace tallowmere
