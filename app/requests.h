#pragma once

#include "app/filer.h"
#include "platform/launch_channel.h"
#include "platform/status_item.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tallowmere {

// The answers to what later launches of the program ask it ("tallowmere --undo"): each request
// is done as the menu would do it, and refused, with a one-line reason, where the menu would
// not offer it. What it does it asks of the controller through its slots. Main thread only.
class Requests : public std::enable_shared_from_this<Requests> {
  struct Key {
    explicit Key() = default;
  };

public:
  // How the program stands when a request comes.
  struct Standing {
    bool trusted = false;
    bool routeless = false; // the session lets no drag reach the program
    bool paused = false;
    bool busy = false;                                  // a transfer or an undo runs
    bool undoable = false;                              // a receipt waits
    std::optional<std::string> lastDrop = std::nullopt; // where the last drop or undo left its item
    std::string status = {};                            // the status text
  };
  using UndoDone = std::function<void(const UndoOutcome&)>;

  static std::shared_ptr<Requests> create();
  explicit Requests(Key) {}
  Requests(const Requests&) = delete;
  Requests& operator=(const Requests&) = delete;

  // Does or refuses the request and answers through the reply, at once or, for an undo,
  // once it came back.
  void handle(Request request, LaunchChannel::Reply reply);

  // The controller's slots.
  std::function<Standing()> standing;
  // Starts the undo of the last drop, and calls back when it came back.
  std::function<void(UndoDone done)> undo;
  // Shows the last drop's item; false when the file manager showed nothing.
  std::function<bool()> reveal;
  std::function<void()> togglePause;
  std::function<void()> quit;
  // Brings the setup window to the front, or the window that is due; false when none is.
  std::function<bool()> bringUpWindow;
  // The status menu as it would open now; null when there is none.
  std::function<std::shared_ptr<const Menu>()> menu;

private:
  Answer open();
  Answer pause(bool wanted);
  Answer status();
};

} // namespace tallowmere
