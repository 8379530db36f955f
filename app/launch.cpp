#include "app/app.h"

#include "app/messages.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace tallowmere {
namespace {

constexpr double trustPeriod = 1.25;

// Where removable disks are mounted: a program started from one must be copied first.
constexpr std::array<std::string_view, 3> removableRoots{"/Volumes/", "/media/", "/run/media/"};

bool onRemovableDisk(const std::string& path) {
  for (const auto root : removableRoots) {
    if (path.starts_with(root)) return true;
  }
  return false;
}

} // namespace

void App::applicationDidFinishLaunching() {
  auto& services = platform_.services;
  const std::string program = services.programPath();
  if (onRemovableDisk(program) && services.readOnlyVolume(program) == true) {
    services.activate();
    services.alert(message::productName, message::copyOffRemovableDisk);
    services.terminate();
    return;
  }
  // Staging folders that a killed copy left go first, off the main thread; nothing waits.
  platform_.loop.global().async([&fs = platform_.fs] {
    try {
      fs.removeLeftovers();
    } catch (const std::exception&) {
    }
  });
  copyOnly_ = services.boolDefault("alwaysCopy");
  loginStart_->read();
  installSetupClosures();
  startZone();
  if (platform_.session == DisplaySession::waylandNoRoute)
    std::fprintf(stderr, "%s: %s\n", message::commandName, message::noDragRouteExplained);
  statusMenu_->install();

  const std::weak_ptr<App> weak = weak_from_this();
  probe_->occupied = [weak] {
    const auto self = weak.lock();
    if (!self || self->filer_->busy() || self->cascade_->state() != Cascade::State::closed)
      return true;
    // A running setup holds the cascades back, except on its ready step, the practice drop's.
    return self->setup_->flow->active && self->setup_->flow->step() != SetupStep::ready;
  };
  probe_->status = [weak](const std::string& text) {
    if (const auto self = weak.lock()) self->statusMenu_->note(text);
  };
  probe_->open = [weak](const Url& folder, Point at) {
    if (const auto self = weak.lock()) self->cascade_->probeOpen(folder, at);
  };

  refresh(true);
  trustTimer_ = platform_.loop.every(trustPeriod, TimerMode::standard, [weak] {
    if (const auto self = weak.lock()) self->refresh(false);
  });
  // The desktop may learn the trust later than it is asked for; which window is due waits
  // for its first answer.
  presentDue_ = !platform_.desktop.trustKnown();
  platform_.desktop.watchTrust([weak] {
    const auto self = weak.lock();
    if (!self) return;
    self->refresh(false);
    if (!self->presentDue_) return;
    self->presentDue_ = false;
    self->presentIfNeeded();
  });
  if (!presentDue_) presentIfNeeded();
  // Later launches are heard once this one stands, the menu and its window among it.
  if (platform_.launches) {
    platform_.launches->serve(
        [weak = std::weak_ptr(requests_)](Request request, LaunchChannel::Reply reply) {
          if (const auto requests = weak.lock()) requests->handle(request, std::move(reply));
        });
  }
}

void App::applicationDidBecomeActive() {
  if (!statusMenu_->installed()) return;
  refresh(false);
  setup_->flow->becameActive();
}

bool App::applicationShouldHandleReopen(bool) {
  if (!bringUpWindow()) statusMenu_->click();
  return true;
}

bool App::bringUpWindow() {
  refresh(false);
  if (setup_->flow->active) {
    if (const auto focus = setup_->flow->focus) focus();
    return true;
  }
  return presentIfNeeded();
}

void App::refresh(bool force) {
  const bool t = probe_->trusted();
  const bool old = trust_;
  trust_ = t;
  setup_->flow->trustChanged(t);
  if (t == old && !force) return;
  if (!trust_ || paused_ || !watchesHeldDrags()) {
    probe_->stop();
    cascade_->closeTree();
  } else {
    probe_->start();
  }
  const auto session = platform_.session;
  zone_->follow(watchesHeldDrags() && probe_->enabled(),
                !paused_ && session != DisplaySession::waylandNoRoute);
  if (session == DisplaySession::waylandNoRoute)
    statusMenu_->note(message::noDragRoute);
  else if (session == DisplaySession::waylandEdge)
    statusMenu_->note(paused_ ? message::pausedStatus : message::dragToEdge);
  else
    statusMenu_->note(!trust_   ? message::accessibilityNeeded
                      : paused_ ? message::pausedStatus
                                : message::listening);
  updateMenu();
}

void App::updateMenu() {
  if (!statusMenu_->installed()) return;
  statusMenu_->rebuild(reachable(), paused_, notices_->menu());
}

void App::alert(const std::string& text) {
  platform_.services.activate();
  platform_.services.alert(message::productName, text);
}

void App::saveCopy(bool value) {
  copyOnly_ = value;
  setup_->flow->alwaysCopy = value;
  store([value](Services& services) { services.setBoolDefault("alwaysCopy", value); });
  statusMenu_->showCopy(value);
}

void App::store(const std::function<void(Services&)>& change) {
  try {
    change(platform_.services);
  } catch (const std::system_error&) {
    if (toldUnsaved_) return;
    toldUnsaved_ = true;
    statusMenu_->note(message::settingsNotSaved);
  }
}

void App::toggleCopy() {
  saveCopy(!copyOnly_);
}

void App::togglePause() {
  paused_ = !paused_;
  refresh(true);
}

void App::quit() {
  if (filer_->busy()) return;
  platform_.services.terminate();
}

void App::terminateRequested() {
  filer_->end();
}

} // namespace tallowmere
