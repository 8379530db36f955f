#include "setup/setup_flow.h"

#include "setup/access.h"
#include "setup/messages.h"

namespace tallowmere {
namespace {

template <typename Slot, typename... Arguments>
void call(const Slot& slot, Arguments&&... arguments) {
  if (const auto copy = slot) copy(std::forward<Arguments>(arguments)...);
}

// The step after a folder step.
SetupStep following(SetupStep step) {
  return *SetupStep::fromRawValue(step.rawValue() + 1);
}

} // namespace

// The folder test's serial queue, made on the first test and kept for the flow's life.
struct SetupFlow::FolderQueue {
  explicit FolderQueue(Loop& on) : loop(on) {}
  Queue& get() {
    if (!queue) queue = loop.serial(folderAccessQueue);
    return *queue;
  }

  Loop& loop;
  std::shared_ptr<Queue> queue;
};

SetupFlow::Presentation SetupFlow::presentation(bool completed, bool trusted, bool reviewPending) {
  if (!completed) return Presentation::onboarding;
  if (trusted && !reviewPending) return Presentation::none;
  return Presentation::reconnect;
}

std::shared_ptr<SetupFlow> SetupFlow::create(Loop& loop, Services& services) {
  return std::make_shared<SetupFlow>(Key(), loop, services);
}

SetupFlow::SetupFlow(Key, Loop& loop, Services& services)
    : loop_(loop), services_(services), folderQueue_(std::make_shared<FolderQueue>(loop)),
      resetAccessibility([&loop, &services](std::function<void(bool)> completion) {
        accessibilityReset(loop, services, std::move(completion));
      }),
      openSettings([&services](SettingsPage page) { services.openSettings(page); }),
      check([&loop, &services, queue = folderQueue_](UserFolder folder,
                                                     std::function<void(FolderAccess)> completion) {
        folderAccessTest(loop, services, queue->get(), folder, std::move(completion));
      }),
      findUnreadableFileManagers(
          [&loop, &services](std::function<void(std::vector<UnreadableFileManager>)> completion) {
            fileManagerLook(loop, services, std::move(completion));
          }),
      restartFileManagerNamed(
          [&loop, &services](const std::string& name, std::function<void(bool)> completion) {
            fileManagerRestart(loop, services, name, std::move(completion));
          }) {}

bool SetupFlow::canResetAccess() const {
  return services_.accessibilityResettable();
}

bool SetupFlow::hasSettings(SettingsPage page) const {
  return services_.hasSettings(page);
}

bool SetupFlow::isGranted() const {
  if (!accessibilityStep) return true;
  const auto copy = granted;
  return copy && copy();
}

bool SetupFlow::promptAsks() const {
  const auto copy = trustPromptAsks;
  return !copy || copy();
}

void SetupFlow::begin(bool reconnect) {
  if (active) {
    call(focus);
    return;
  }
  reconnecting = reconnect;
  recoveryMessage = std::nullopt;
  active = true;
  skipped = {};
  absent = {};
  unreadableFileManagers = {};
  practice = false;
  didDrop = false;
  enter(isGranted() ? SetupStep::desktop : SetupStep::accessibility);
}

void SetupFlow::end() {
  ++generation_;
  active = false;
  returningFromFolderSettings_ = false;
}

void SetupFlow::enter(SetupStep next) {
  ++generation_;
  returningFromFolderSettings_ = false;
  if (next == SetupStep::ready && reconnecting()) {
    if (!isGranted()) {
      enter(SetupStep::accessibility);
      return;
    }
    // The reconnect flow ends on its last folder step: the window closes without a ready
    // screen.
    end();
    call(didRestore);
    return;
  }

  step = next;
  phase = Phase::upcoming;
  if (next == SetupStep::accessibility) recoveryMessage = std::nullopt;
  if (!reconnecting() || next == SetupStep::accessibility || next == SetupStep::desktop)
    call(focus);
  // Past the Accessibility step the trust is there, and a file manager that started before it
  // was may still show nothing.
  if (next != SetupStep::accessibility && !reconnecting() && accessibilityStep)
    lookAtFileManagers();
  if (next == SetupStep::ready) return;
  // The reconnect window waits for the user's button; so does a prompt that would switch the
  // whole desktop's accessibility on.
  if (next == SetupStep::accessibility && (reconnecting() || !promptAsks())) return;

  auto automatic = [weak = weak_from_this(), started = generation_] {
    const auto self = weak.lock();
    if (self && self->active && self->generation_ == started && self->phase() == Phase::upcoming)
      self->request();
  };
  if (reconnecting())
    loop_.post(std::move(automatic));
  else
    loop_.after(delay, TimerMode::common, std::move(automatic));
}

void SetupFlow::request() {
  if (!active || step() == SetupStep::ready || resetting()) return;

  if (step() == SetupStep::accessibility) {
    if (isGranted()) {
      trustChanged(true);
    } else if (phase() == Phase::waiting || (reconnecting() && promptAsks())) {
      recoveryMessage = canResetAccess() ? message::stillDenied : message::stillOff;
    } else {
      phase = Phase::waiting;
      call(promptAX);
    }
    return;
  }

  if (phase() == Phase::waiting) return;
  if (!isGranted()) {
    trustChanged(false);
    return;
  }
  phase = Phase::waiting;
  call(check, *step().directory(),
       [weak = weak_from_this(), started = generation_](FolderAccess access) {
         if (const auto self = weak.lock()) self->answer(access, started);
       });
}

void SetupFlow::answer(FolderAccess access, std::int64_t started) {
  if (!active || generation_ != started) return;
  if (!isGranted()) {
    trustChanged(false);
  } else if (access != FolderAccess::refused) {
    // A folder that is not there refuses nothing: the step passes, and says so.
    auto missing = absent();
    if (access == FolderAccess::absent)
      missing.insert(step());
    else
      missing.erase(step());
    absent = std::move(missing);
    advance(false);
  } else {
    phase = Phase::denied;
    call(focus);
  }
}

void SetupFlow::advance(bool skip) {
  if (!active || !step().isFolder()) return;
  auto folders = skipped();
  if (skip) {
    if (phase() == Phase::waiting) return;
    folders.insert(step());
  } else {
    folders.erase(step());
  }
  skipped = std::move(folders);
  enter(following(step()));
}

void SetupFlow::trustChanged(bool trusted) {
  if (!active || resetting() || !accessibilityStep) return;
  if (trusted && step() == SetupStep::accessibility)
    enter(SetupStep::desktop);
  else if (!trusted && step() != SetupStep::accessibility)
    enter(SetupStep::accessibility);
}

void SetupFlow::becameActive() {
  if (!active) return;
  trustChanged(isGranted());
  // The user may have restarted the file manager meanwhile.
  if (active && step() != SetupStep::accessibility && !reconnecting() && accessibilityStep)
    lookAtFileManagers();
  if (!returningFromFolderSettings_) return;
  returningFromFolderSettings_ = false;
  // The user may have allowed the folder in the settings meanwhile.
  if (step().isFolder() && phase() == Phase::denied) request();
}

void SetupFlow::settings() {
  if (step() == SetupStep::accessibility && isGranted()) {
    trustChanged(true);
    return;
  }
  returningFromFolderSettings_ = step().isFolder();
  const SettingsPage page =
      step() == SetupStep::accessibility ? SettingsPage::accessibility : SettingsPage::folderAccess;
  if (hasSettings(page)) call(openSettings, page);
}

void SetupFlow::finish() {
  if (!active || step() != SetupStep::ready) return;
  if (!isGranted()) {
    trustChanged(false);
    return;
  }
  end();
  call(didFinish);
}

void SetupFlow::stop() {
  end();
}

void SetupFlow::resetConfirmed() {
  if (!active || step() != SetupStep::accessibility || resetting() || !canResetAccess()) return;
  if (isGranted()) {
    trustChanged(true);
    return;
  }
  resetting = true;
  recoveryMessage = message::resetting;
  call(resetAccessibility, [weak = weak_from_this(), started = generation_](bool done) {
    if (const auto self = weak.lock()) self->resetAnswer(done, started);
  });
}

void SetupFlow::lookAtFileManagers() {
  const auto started = ++looks_;
  call(findUnreadableFileManagers,
       [weak = weak_from_this(), started](std::vector<UnreadableFileManager> found) {
         const auto self = weak.lock();
         if (!self || !self->active || self->looks_ != started) return;
         self->unreadableFileManagers = std::move(found);
       });
}

void SetupFlow::restartFileManager(const std::string& name) {
  if (!active || restarting()) return;
  restarting = true;
  call(restartFileManagerNamed, name, [weak = weak_from_this()](bool) {
    const auto self = weak.lock();
    if (!self) return;
    self->loop_.after(restartSettle, TimerMode::common, [weak] {
      const auto held = weak.lock();
      if (!held) return;
      held->restarting = false;
      if (held->active && !held->reconnecting()) held->lookAtFileManagers();
    });
  });
}

void SetupFlow::resetAnswer(bool done, std::int64_t started) {
  resetting = false;
  if (!active || generation_ != started || step() != SetupStep::accessibility) return;
  if (isGranted()) {
    trustChanged(true);
  } else if (!done) {
    recoveryMessage = message::resetFailed;
  } else if (promptAsks()) {
    phase = Phase::waiting;
    recoveryMessage = message::resetDone;
    call(promptAX);
  } else {
    // The desktop-wide switch waits for the user's press.
    phase = Phase::upcoming;
    recoveryMessage = message::resetDone;
  }
}

} // namespace tallowmere
