#include "app/app.h"

#include <system_error>

namespace tallowmere {
namespace {

constexpr const char* setupComplete = "setupComplete";
constexpr const char* folderReviewPending = "folderReviewPending";

} // namespace

void App::installSetupClosures() {
  SetupFlow& flow = *setup_->flow;
  const std::weak_ptr<App> weak = weak_from_this();
  flow.accessibilityStep = watchesHeldDrags();
  flow.practiceRoad = watchesHeldDrags() ? SetupFlow::PracticeRoad::fileManager
                      : reachable()      ? SetupFlow::PracticeRoad::edgeZone
                                         : SetupFlow::PracticeRoad::none;
  flow.granted = [weak] {
    const auto self = weak.lock();
    return self && self->probe_->trusted();
  };
  flow.promptAX = [weak] {
    if (const auto self = weak.lock()) self->probe_->requestPermission();
  };
  flow.trustPromptAsks = [&desktop = platform_.desktop] { return desktop.trustPromptAsks(); };
  flow.showPrivacy = [weak] {
    if (const auto self = weak.lock()) self->notices_->show(Notice::privacy);
  };
  flow.startPractice = [weak] {
    if (const auto self = weak.lock()) self->openTest();
  };
  flow.setCopy = [weak](bool value) {
    if (const auto self = weak.lock()) self->saveCopy(value);
  };
  flow.setLogin = [weak](bool value) {
    if (const auto self = weak.lock()) self->loginStart_->set(value);
  };
  // The mark goes even without the controller, so that a restored access is not reviewed
  // again at the next launch.
  flow.didRestore = [weak, &services = platform_.services] {
    const auto self = weak.lock();
    if (!self) {
      try {
        services.removeDefault(folderReviewPending);
      } catch (const std::system_error&) {
        // Nobody is left to tell; the window is due again at the next launch.
      }
      return;
    }
    self->store([](Services& s) { s.removeDefault(folderReviewPending); });
    self->setup_->dismiss();
    self->refresh(false);
  };
  flow.didFinish = [weak] {
    const auto self = weak.lock();
    if (!self) return;
    self->store([](Services& s) { s.setBoolDefault(setupComplete, true); });
    self->store([](Services& s) { s.removeDefault(folderReviewPending); });
    self->setup_->dismiss();
  };
}

bool App::presentIfNeeded() {
  auto& services = platform_.services;
  // Where no trust is of use, none is missing.
  const auto due = SetupFlow::presentation(services.boolDefault(setupComplete),
                                           probe_->trusted() || !watchesHeldDrags(),
                                           services.boolDefault(folderReviewPending));
  if (due == SetupFlow::Presentation::none) return false;
  const bool reconnect = due == SetupFlow::Presentation::reconnect;
  if (reconnect) store([](Services& s) { s.setBoolDefault(folderReviewPending, true); });
  setup_->flow->alwaysCopy = copyOnly_;
  setup_->show(reconnect);
  return true;
}

void App::showSetup() {
  if (presentIfNeeded()) return;
  setup_->flow->alwaysCopy = copyOnly_;
  setup_->show(false);
}

} // namespace tallowmere
