#pragma once

#include "platform/geometry.h"
#include "platform/panel_view.h"
#include "platform/panels.h"

#include <memory>

namespace tallowmere {

class CardOwner;

// A view shown in a floating card panel. It reaches the controller through its owner, held
// weakly: once the owner is gone, the card asks and tells nothing and refuses every drag.
// Main thread only.
class Card : public PanelView {
public:
  explicit Card(std::weak_ptr<CardOwner> owner) : owner_(std::move(owner)) {}

  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override { frame_ = frame; }
  Rect bounds() const { return {{0, 0}, frame_.size}; }
  void setWindow(Panel* panel) override { window_ = panel; }
  // The panel that shows the card; null when there is none.
  Panel* window() const { return window_; }
  // The card is drawn again soon; nothing happens while it has no panel.
  void setNeedsDisplay();

  // A click on a card acts even while another application is active.
  bool acceptsFirstMouse() const override { return true; }

  void draw(Canvas&, const Rect&) override {}
  void scrollWheel(const WheelEvent&) override {}
  bool wantsPeriodicDraggingUpdates() const override { return false; }
  DragOperationMask draggingEntered(DragInfo&) override { return DragOperation::none; }
  DragOperationMask draggingUpdated(DragInfo&) override { return DragOperation::none; }
  void draggingExited(DragInfo&) override {}
  bool prepareForDragOperation(DragInfo&) override { return false; }
  bool performDragOperation(DragInfo&) override { return false; }
  void draggingEnded(DragInfo&) override {}

protected:
  // Null once the controller is gone.
  std::shared_ptr<CardOwner> owner() const { return owner_.lock(); }

private:
  std::weak_ptr<CardOwner> owner_;
  Rect frame_;
  Panel* window_ = nullptr;
};

// What every floating window of the program is: borderless, non-activating, above other
// windows on every workspace, kept when the program is not active, its background clear.
PanelSettings floatingSettings();

// A new hidden borderless, non-activating, translucent panel floating above other windows on
// every workspace, hosting the card at (0, 0) in its whole content; a destination card gets
// the dark rounded backdrop and takes drags of file URLs. Throws what the panels throw.
std::unique_ptr<Panel> makeFloatingCard(Panels& panels, const std::shared_ptr<Card>& view,
                                        const Rect& frame);

} // namespace tallowmere
