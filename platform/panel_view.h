#pragma once

#include "platform/canvas.h"
#include "platform/drag_info.h"
#include "platform/geometry.h"

namespace tallowmere {

class Panel;

// One wheel or trackpad scroll event: its precise vertical delta, positive when the content
// is to move down (the user scrolls up).
struct WheelEvent {
  double deltaY = 0;
};

// What a panel asks of the view it hosts. The panel calls these on the main thread; the view
// draws and answers in its own flipped coordinates.
class PanelView {
public:
  PanelView() = default;
  PanelView(const PanelView&) = delete;
  PanelView& operator=(const PanelView&) = delete;
  virtual ~PanelView() = default;

  // The view's frame in its panel's content, flipped.
  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame) = 0;
  // The panel that shows the view, or null once there is none.
  virtual void setWindow(Panel* panel) = 0;

  // Draws the whole view; `dirty` is the part the panel needs.
  virtual void draw(Canvas& canvas, const Rect& dirty) = 0;
  // Whether a click acts at once while the program is not active.
  virtual bool acceptsFirstMouse() const = 0;
  virtual void scrollWheel(const WheelEvent& event) = 0;

  // Whether the panel repeats draggingUpdated while the pointer stands still over the view.
  virtual bool wantsPeriodicDraggingUpdates() const = 0;
  // The operation offered to a drag that enters the view; none refuses it.
  virtual DragOperationMask draggingEntered(DragInfo& info) = 0;
  virtual DragOperationMask draggingUpdated(DragInfo& info) = 0;
  virtual void draggingExited(DragInfo& info) = 0;
  // On release over the view: false refuses the drop, and then perform is not called.
  virtual bool prepareForDragOperation(DragInfo& info) = 0;
  // True when the view took the drop.
  virtual bool performDragOperation(DragInfo& info) = 0;
  // The drag is over, wherever it ended.
  virtual void draggingEnded(DragInfo& info) = 0;
};

} // namespace tallowmere
