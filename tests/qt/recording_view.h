#pragma once

#include "platform/panel_view.h"

#include <functional>
#include <string>
#include <vector>

namespace tallowmere::testing {

// A view that records the drag callbacks it gets, with the point of each in its own
// coordinates, and offers `offer` while the point lies in `target`.
class RecordingView final : public PanelView {
public:
  struct Call {
    std::string name;
    Point at;
  };

  DragOperationMask offer = DragOperation::move;
  Rect target{{0, 0}, {1e6, 1e6}};
  bool periodic = true;
  bool takeDrop = true;
  std::vector<Call> calls;
  std::vector<Url> dropped;
  int draws = 0;
  std::function<void()> onPerform;

  std::size_t count(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& call : calls)
      n += call.name == name ? 1 : 0;
    return n;
  }

  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override { frame_ = frame; }
  void setWindow(Panel* panel) override { window = panel; }
  void draw(Canvas&, const Rect&) override { ++draws; }
  bool acceptsFirstMouse() const override { return true; }
  void scrollWheel(const WheelEvent&) override {}
  bool wantsPeriodicDraggingUpdates() const override { return periodic; }
  DragOperationMask draggingEntered(DragInfo& info) override { return note("entered", info); }
  DragOperationMask draggingUpdated(DragInfo& info) override { return note("updated", info); }
  void draggingExited(DragInfo& info) override { note("exited", info); }
  bool prepareForDragOperation(DragInfo& info) override {
    return note("prepare", info) != DragOperation::none;
  }
  bool performDragOperation(DragInfo& info) override {
    note("perform", info);
    dropped = info.readFileURLs();
    if (onPerform) onPerform();
    return takeDrop;
  }
  void draggingEnded(DragInfo& info) override { note("ended", info); }

  Panel* window = nullptr;

private:
  DragOperationMask note(const std::string& name, DragInfo& info) {
    const Point at = info.convertToView(info.draggingLocation());
    calls.push_back({name, at});
    return target.contains(at) ? (offer & info.sourceOperationMask()) : DragOperation::none;
  }

  Rect frame_;
};

} // namespace tallowmere::testing
