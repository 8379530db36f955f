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
    const auto asks = flow->trustPromptAsks;
    screen.body = flow->recoveryMessage().value_or(
        !asks || asks()
            ? "Your setup is saved. Turn on Tallowmere in Accessibility. If it\u2019s already "
              "on, choose Reset Access and allow this version again."
            : message::reconnectDesktopWide);
    screen.actions = accessibilityActions();
    screen.confirmation = confirmation(true);
    return screen;
  }

  const std::string folder(step.title());
  screen.confirmation = confirmation(false);
  if (flow->phase() != SetupFlow::Phase::denied) {
    screen.title = "Checking " + folder + "\u2026";
    screen.body = "If macOS asks, allow access to " + folder +
                  ". Tallowmere skips folders you\u2019ve already allowed.";
    screen.actions = {ViewControl::progress()};
    return screen;
  }
  screen.title = "Allow access to " + folder;
  screen.body = "Turn on " + folder +
                " for Tallowmere in Files & Folders, then return here. You can also skip this "
                "folder.";
  screen.actions = {ViewControl::of({"Skip this folder", true, false,
                                     [weak = std::weak_ptr<SetupFlow>(flow)] {
                                       if (const auto held = weak.lock()) held->advance(true);
                                     }}),
                    ViewControl::spacer(),
                    ViewControl::of({"Check Again", true, false, act(&SetupFlow::request)}),
                    ViewControl::of({"Open Settings", true, true, act(&SetupFlow::settings)})};
  return screen;
}

} // namespace tallowmere
