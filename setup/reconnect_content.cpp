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
    const auto asks = flow->trustPromptAsks;
    screen.body = flow->recoveryMessage().value_or(!asks || asks() ? message::reconnectAsks
                                                                   : message::reconnectDesktopWide);
    screen.actions = accessibilityActions();
    screen.confirmation = confirmation(true);
    return screen;
  }

  const std::string folder(step.title());
  screen.confirmation = confirmation(false);
  if (flow->phase() != SetupFlow::Phase::denied) {
    screen.title = message::checkingFolder(folder);
    screen.body = message::checkingFolderBody(folder);
    screen.actions = {ViewControl::progress()};
    return screen;
  }
  screen.title = message::allowAccessTo(folder);
  screen.body = message::folderDeniedBody(folder);
  screen.actions = {
      ViewControl::of({message::skipFolder, true, false,
                       [weak = std::weak_ptr<SetupFlow>(flow)] {
                         if (const auto held = weak.lock()) held->advance(true);
                       }}),
      ViewControl::spacer(),
      ViewControl::of({message::checkAgain, true, false, act(&SetupFlow::request)}),
      ViewControl::of({message::openSettings, true, true, act(&SetupFlow::settings)})};
  return screen;
}

} // namespace tallowmere
