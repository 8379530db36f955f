#include "app/app.h"

#include "app/messages.h"

#include <array>
#include <string_view>
#include <system_error>

namespace tallowmere {
namespace {

constexpr const char* productName = "Tallowmere";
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
    services.alert(productName, "Drag Tallowmere into Applications first, then open it from "
                                "there to set up permissions.");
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
  copyOnly = services.boolDefault("alwaysCopy");
  installSetupClosures();
  status = platform_.statusBar.makeStatusItem();

  const std::weak_ptr<App> weak = weak_from_this();
  probe->occupied = [weak] {
    const auto self = weak.lock();
    if (!self || self->busy || self->finderRoot.has_value()) return true;
    // A running setup holds the cascades back, except on its ready step, the practice drop's.
    return self->setup->flow->active && self->setup->flow->step() != SetupStep::ready;
  };
  probe->status = [weak](const std::string& text) {
    if (const auto self = weak.lock()) self->note(text);
  };
  probe->open = [weak](const Url& folder, Point at) {
    if (const auto self = weak.lock()) self->probeOpen(folder, at);
  };

  refresh(true);
  trustTimer = platform_.loop.every(trustPeriod, TimerMode::standard, [weak] {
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
}

void App::applicationDidBecomeActive() {
  if (!status) return;
  refresh(false);
  setup->flow->becameActive();
}

bool App::applicationShouldHandleReopen(bool) {
  refresh(false);
  if (setup->flow->active) {
    if (const auto focus = setup->flow->focus) focus();
    return true;
  }
  if (presentIfNeeded()) return true;
  if (status) status->performClick();
  return true;
}

void App::refresh(bool force) {
  const bool t = probe->trusted();
  const bool old = trust;
  trust = t;
  setup->flow->trustChanged(t);
  if (t == old && !force) return;
  if (!trust || paused) {
    probe->stop();
    closeTree();
  } else {
    probe->start();
  }
  note(!trust ? "Accessibility needed" : paused ? "Paused" : "Listening for Finder drags");
  updateMenu();
}

void App::note(const std::string& text) {
  diagnostics = text;
  if (status && status->hasButton())
    status->setTooltip(std::string(productName) + " \u00B7 " + text);
}

void App::alert(const std::string& text) {
  platform_.services.activate();
  platform_.services.alert(productName, text);
}

void App::saveCopy(bool value) {
  copyOnly = value;
  setup->flow->alwaysCopy = value;
  store([value](Services& services) { services.setBoolDefault("alwaysCopy", value); });
  if (copyItem) copyItem->checked = value;
}

void App::store(const std::function<void(Services&)>& change) {
  try {
    change(platform_.services);
  } catch (const std::system_error&) {
    if (toldUnsaved_) return;
    toldUnsaved_ = true;
    note(message::settingsNotSaved);
  }
}

void App::updateMenu() {
  if (!status) return;
  auto menu = std::make_shared<Menu>();
  const std::weak_ptr<App> weak = weak_from_this();
  const auto act = [weak](void (App::*action)()) {
    return [weak, action] {
      if (const auto self = weak.lock()) (self.get()->*action)();
    };
  };
  menu->willOpen = act(&App::menuNeedsUpdate);

  if (status->hasButton()) {
    const char* symbol = !trust   ? "folder.badge.questionmark"
                         : paused ? "pause.circle"
                                  : "folder.badge.plus";
    if (!status->setSymbol(symbol, productName)) status->setSymbol("folder", productName);
  }

  diagnosticItem = menu->add(diagnostics);
  diagnosticItem->enabled = false;
  menu->addSeparator();
  copyItem = menu->add("Always Copy", act(&App::toggleCopy));
  revealItem = menu->add("Reveal Last Drop", act(&App::revealLast));
  receiptItem = menu->add("Undo Last Drop", act(&App::undo), "z");
  menu->addSeparator();
  menu->add("Permissions…", act(&App::showSetup));
  if (trust)
    menu->add(paused ? "Resume Finder Hover" : "Pause Finder Hover", act(&App::togglePause));
  menu->addSeparator();
  menu->add("Privacy & Terms")->submenu = notices->menu();
  menu->add("Quit Tallowmere", act(&App::quit), "q");

  status->setMenu(menu);
  menuNeedsUpdate();
}

void App::menuNeedsUpdate() {
  if (diagnosticItem) diagnosticItem->title = diagnostics;
  if (receiptItem) {
    receiptItem->title = !receipt           ? "Undo Last Move or Copy"
                         : receipt->moved() ? "Undo Last Move"
                                            : "Undo Last Copy";
    receiptItem->enabled = receipt.has_value() && !busy;
  }
  if (revealItem) revealItem->enabled = lastResult.has_value() && !busy;
  if (copyItem) copyItem->checked = copyOnly;
}

void App::toggleCopy() {
  saveCopy(!copyOnly);
}

void App::togglePause() {
  paused = !paused;
  refresh(true);
}

void App::quit() {
  if (busy) return;
  platform_.services.terminate();
}

void App::terminateRequested() {
  ending = true;
  if (!busy) {
    platform_.services.terminate();
    return;
  }
  // An undo runs to its end; a copy stops, and its transfer removes what it staged.
  platform_.fs.cancelCopies();
}

} // namespace tallowmere
