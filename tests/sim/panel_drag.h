#pragma once

#include "platform/geometry.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_panels.h"
#include "platform/url.h"

#include <stdexcept>

namespace tallowmere::testing {

// A drag of one file from another application as a Wayland session lets the program see it:
// only the program's own panels hear it. The desktop is never told: its pointer stays frozen
// where it last was and no button reads as held, however the drag moves. Time passes only in
// glide(). The loop, panels and desktop must outlive it.
class PanelDrag {
public:
  PanelDrag(SimLoop& loop, SimPanels& panels, SimDesktop& desktop, Point frozenAt)
      : loop_(loop), panels_(panels), desktop_(desktop), frozenAt_(frozenAt) {
    desktop_.slide(frozenAt);
  }

  // The drag of the item sets out at a screen point.
  void begin(const Url& item, Point at) {
    SimDragContents contents;
    contents.sourceMask = sourceMask;
    contents.uris = {item.text()};
    panels_.beginDrag(std::move(contents), at);
    at_ = at;
  }
  // Moves in `steps` equal steps over `seconds`, the time of each passing before the step.
  void glide(Point to, double seconds, int steps = 5) {
    if (steps < 1) throw std::invalid_argument("PanelDrag: a glide takes at least one step");
    const Point from = at_;
    for (int i = 1; i <= steps; ++i) {
      loop_.advance(seconds / steps);
      loop_.drain();
      const double t = static_cast<double>(i) / steps;
      at_ = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      panels_.moveDrag(at_);
      loop_.drain();
    }
    check();
  }
  // The button comes up where the drag is; true when a panel took the drop.
  bool drop() {
    const bool taken = panels_.drop();
    loop_.drain();
    check();
    return taken;
  }
  Point at() const { return at_; }

  // What the drag's source allows, taken when the drag begins.
  DragOperationMask sourceMask = DragOperation::copy | DragOperation::generic | DragOperation::move;

private:
  // The program must not have moved the frozen desktop either.
  void check() const {
    if (desktop_.pointer() != frozenAt_ || desktop_.pressedButtons() != 0)
      throw std::logic_error("PanelDrag: the desktop saw the drag");
  }

  SimLoop& loop_;
  SimPanels& panels_;
  SimDesktop& desktop_;
  Point frozenAt_;
  Point at_;
};

} // namespace tallowmere::testing
