#pragma once

#include "platform/drag_info.h"
#include "platform/geometry.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_file_manager.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_panels.h"
#include "platform/url.h"

#include <optional>
#include <string>

namespace tallowmere {

// The user's hand on the mouse. What it does with the left button reaches the desktop (the
// pointer, the button and the monitors' events); once it drags an item out of the file
// manager's window, the drag offers the item's file URL to the desktop's watchers and reaches
// the panels' drag callbacks as well, so that one scripted motion is seen by all:
//   hand.press("report.txt");
//   hand.glide(files.centre("Clients"), 0.2);
//   hand.moveTo(card);
//   hand.release();
// Time passes only in glide(). The loop, desktop, panels and file manager must outlive it.
class SimHand {
public:
  SimHand(SimLoop& loop, SimPanels& panels, SimFileManager& files);
  SimHand(const SimHand&) = delete;
  SimHand& operator=(const SimHand&) = delete;

  // The button goes down on the centre of the named item's icon, which the first move then
  // drags. Throws std::invalid_argument when the item is not in view, std::logic_error when
  // the button is already down.
  void press(const std::string& name);
  // The button goes down at a screen point; an item of the file manager there is dragged by
  // the first move, elsewhere the button is merely held (the drag types stay as they were).
  void press(Point at);
  // The button goes down on an item that another application shows at a screen point, which
  // the first move then drags as the file manager's items are dragged: the same drag types
  // and the same file URL. The application comes to the front.
  void pressOn(const Url& item, Point at, const Application& source);
  // The pointer moves; with the button held the monitors see a drag event, and a drag under
  // way follows to the panel beneath.
  void moveTo(Point to);
  void moveBy(double dx, double dy);
  // Moves to `to` in `steps` equal steps spread over `seconds`, the time of each step passing
  // before the pointer makes it. Throws std::invalid_argument when steps < 1.
  void glide(Point to, double seconds, int steps = 10);
  // The button comes up: a drag under way is dropped on the panels first, then the desktop
  // sees the release (its monitors too, unless `seen` is false). True when a panel took it.
  bool release(bool seen = true);

  bool pressed() const { return pressed_; }
  // The item being dragged; none before the first move or when nothing was picked up.
  std::optional<Url> dragged() const;

  // What the drag's source allows, taken when the drag begins.
  DragOperationMask sourceMask = DragOperation::copy | DragOperation::generic | DragOperation::move;
  // Held when the drag begins, Ctrl narrows what the drag allows to copying and Shift to
  // moving, as a file manager's drag does on X.
  bool control = false;
  bool shift = false;

private:
  SimLoop& loop_;
  SimPanels& panels_;
  SimFileManager& files_;
  SimDesktop& desktop_;
  bool pressed_ = false;
  Point pressedAt_;
  std::optional<Url> picked_;
  bool dragging_ = false;
};

} // namespace tallowmere
