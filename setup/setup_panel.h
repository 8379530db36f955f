#pragma once

#include "platform/loop.h"
#include "platform/services.h"
#include "platform/windows.h"
#include "setup/setup_flow.h"

#include <memory>

namespace tallowmere {

// The window controller of the setup and reconnect windows; it owns the process's only
// flow. Main thread only. Owned through a shared_ptr, so that the window's delegate and the
// flow's `focus` can hold it weakly. The loop, services and windows must outlive it.
class SetupPanel : public std::enable_shared_from_this<SetupPanel> {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr Size setupSize{574, 506};
  static constexpr Size reconnectSize{510, 288};

  static std::shared_ptr<SetupPanel> create(Loop& loop, Services& services, Windows& windows);
  SetupPanel(Key, Loop& loop, Services& services, Windows& windows);
  SetupPanel(const SetupPanel&) = delete;
  SetupPanel& operator=(const SetupPanel&) = delete;

  // Shows the reconnect window (true) or the setup window (false) and starts its flow; only
  // brings the window forward while a flow runs.
  void show(bool reconnect);
  // Stops the flow and hides the window.
  void dismiss();
  // The user closed the window: on the ready screen, with trust, that completes the setup;
  // anywhere else it only stops the flow.
  void windowWillClose();

  const std::shared_ptr<SetupFlow> flow;
  // The window of the last show; kept when it is closed or hidden.
  std::unique_ptr<Window> window;

private:
  Loop& loop_;
  Services& services_;
  Windows& windows_;
};

} // namespace tallowmere
