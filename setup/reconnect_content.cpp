#include "setup/reconnect_content.h"

#include "setup/messages.h"

namespace tallowmere {

std::shared_ptr<ReconnectContent> ReconnectContent::create(Loop& loop,
                                                           std::shared_ptr<SetupFlow> flow) {
  auto content = std::make_shared<ReconnectContent>(Key(), loop, std::move(flow));
  content->follow();
  return content;
}

ReconnectScreen ReconnectContent::reconnectScreen() {
  ReconnectScreen screen;
  const SetupStep step = flow->step();
  if (!step.isFolder()) {
    screen.title = "Reconnect Tallowmere";
    screen.body = flow->recoveryMessage().value_or(
        !flow->promptAsks()       ? message::reconnectDesktopWide
        : !flow->canResetAccess() ? message::reconnectWithoutReset
                                  : "Your setup is saved. Turn on Tallowmere in Accessibility. If "
                                    "it\u2019s already on, choose Reset Access and allow this "
                                    "version again.");
    screen.actions = accessibilityActions();
    screen.confirmation = confirmation(true);
    return screen;
  }

  const std::string folder(step.title());
  screen.confirmation = confirmation(false);
  // Without per-application folder decisions nobody asks, and no page holds them.
  const bool settingsPage = flow->hasSettings(SettingsPage::folderAccess);
  if (flow->phase() != SetupFlow::Phase::denied) {
    screen.title = "Checking " + folder + "\u2026";
    screen.body = settingsPage ? "If macOS asks, allow access to " + folder +
                                     ". Tallowmere skips folders you\u2019ve already allowed."
                               : message::folderChecking(folder);
    screen.actions = {ViewControl::progress()};
    return screen;
  }
  screen.title = "Allow access to " + folder;
  screen.body = settingsPage ? "Turn on " + folder +
                                   " for Tallowmere in Files & Folders, then return here. You "
                                   "can also skip this folder."
                             : message::folderRefused(folder, true);
  screen.actions = {
      ViewControl::of({"Skip this folder", true, false,
                       [weak = std::weak_ptr<SetupFlow>(flow)] {
                         if (const auto held = weak.lock()) held->advance(true);
                       }}),
      ViewControl::spacer(),
      ViewControl::of({"Check Again", true, !settingsPage, act(&SetupFlow::request)})};
  if (settingsPage)
    screen.actions.push_back(
        ViewControl::of({"Open Settings", true, true, act(&SetupFlow::settings)}));
  return screen;
}

} // namespace tallowmere
