#pragma once

#include "platform/loop.h"
#include "platform/window_content.h"
#include "setup/setup_flow.h"

#include <functional>
#include <memory>
#include <vector>

namespace tallowmere {

// What a permission window shows, read from the flow: the part both windows share, which is
// the Accessibility button row with its reset confirmation, and the announcement of changes,
// gathered into one call on the main queue after the flow's changes. Main thread only.
class FlowContent : public WindowContent, public std::enable_shared_from_this<FlowContent> {
public:
  // The loop must outlive the content.
  FlowContent(Loop& loop, std::shared_ptr<SetupFlow> flow);

  std::shared_ptr<void> observe(std::function<void()> changed) override;

  const std::shared_ptr<SetupFlow> flow;

protected:
  // Starts following the flow; call once the content is owned by a shared_ptr.
  void follow();
  // "Reset Access…", "Check Again" and "Open Settings", all disabled while a reset runs; the
  // first where there is nothing to reset, the last where the desktop has no settings page.
  std::vector<ViewControl> accessibilityActions();
  // The reset question while it is asked and the row that asks it is shown; a row that goes
  // away takes its question with it.
  std::optional<Confirmation> confirmation(bool rowShown);
  // Wraps a flow operation as a button action that does nothing once the flow is gone.
  std::function<void()> act(void (SetupFlow::*operation)());

private:
  void changed();
  void setConfirmReset(bool value);

  Loop& loop_;
  std::shared_ptr<void> following_;
  std::vector<std::weak_ptr<std::function<void()>>> observers_;
  bool pending_ = false;
  bool confirmReset_ = false;
};

} // namespace tallowmere
