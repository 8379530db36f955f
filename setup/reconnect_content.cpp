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
    screen.title = message::reconnectWindow;
    screen.body =
        flow->recoveryMessage().value_or(!flow->promptAsks()       ? message::reconnectDesktopWide
                                         : !flow->canResetAccess() ? message::reconnectWithoutReset
                                                                   : message::reconnectAsks);
    screen.actions = accessibilityActions();
    screen.confirmation = confirmation(true);
    return screen;
  }

  const std::string folder(step.title());
  screen.confirmation = confirmation(false);
  // Without per-application folder decisions nobody asks, and no page holds them.
  const bool settingsPage = flow->hasSettings(SettingsPage::folderAccess);
  if (flow->phase() != SetupFlow::Phase::denied) {
    screen.title = message::checkingFolder(folder);
    screen.body =
        settingsPage ? message::checkingFolderBody(folder) : message::folderChecking(folder);
    screen.actions = {ViewControl::progress()};
    return screen;
  }
  screen.title = message::allowAccessTo(folder);
  screen.body =
      settingsPage ? message::folderDeniedBody(folder) : message::folderRefused(folder, true);
  screen.actions = {
      ViewControl::of({message::skipFolder, true, false,
                       [weak = std::weak_ptr<SetupFlow>(flow)] {
                         if (const auto held = weak.lock()) held->advance(true);
                       }}),
      ViewControl::spacer(),
      ViewControl::of({message::checkAgain, true, !settingsPage, act(&SetupFlow::request)})};
  if (settingsPage)
    screen.actions.push_back(
        ViewControl::of({message::openSettings, true, true, act(&SetupFlow::settings)}));
  return screen;
}

} // namespace tallowmere
