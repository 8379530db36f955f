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
      openSettings([&services](const std::string& address) { services.open(address); }),
      check([&loop, &services, queue = folderQueue_](UserFolder folder,
                                                     std::function<void(bool)> completion) {
        folderAccessTest(loop, services, queue->get(), folder, std::move(completion));
      }) {}

bool SetupFlow::isGranted() const {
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
      recoveryMessage = message::stillDenied;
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
  call(check, *step().directory(), [weak = weak_from_this(), started = generation_](bool readable) {
    if (const auto self = weak.lock()) self->answer(readable, started);
  });
}

void SetupFlow::answer(bool readable, std::int64_t started) {
  if (!active || generation_ != started) return;
  if (!isGranted()) {
    trustChanged(false);
  } else if (readable) {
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
  if (!active || resetting()) return;
  if (trusted && step() == SetupStep::accessibility)
    enter(SetupStep::desktop);
  else if (!trusted && step() != SetupStep::accessibility)
    enter(SetupStep::accessibility);
}

void SetupFlow::becameActive() {
  if (!active) return;
  trustChanged(isGranted());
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
  call(openSettings,
       step() == SetupStep::accessibility ? accessibilitySettings : filesAndFoldersSettings);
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
  if (!active || step() != SetupStep::accessibility || resetting()) return;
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
