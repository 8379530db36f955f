#include "platform/sim/sim_hand.h"

#include <stdexcept>

namespace tallowmere {

SimHand::SimHand(SimLoop& loop, SimPanels& panels, SimFileManager& files)
    : loop_(loop), panels_(panels), files_(files), desktop_(files.desktop()) {}

void SimHand::press(const std::string& name) {
  press(files_.centre(name));
}

void SimHand::press(Point at) {
  if (pressed_) throw std::logic_error("SimHand: the button is already down");
  picked_.reset();
  dragging_ = false;
  if (files_.window().contains(at)) {
    // A press in a window brings its application to the front.
    files_.activate();
    if (const auto* item = files_.itemAt(at)) picked_ = item->url;
  }
  pressed_ = true;
  pressedAt_ = at;
  desktop_.press(at);
}

void SimHand::pressOn(const Url& item, Point at, const Application& source) {
  desktop_.setFrontmost(source);
  press(at);
  picked_ = item;
}

void SimHand::moveTo(Point to) {
  const bool starts = pressed_ && picked_ && !dragging_ && to != pressedAt_;
  // The file manager puts the item on the drag before the drag is under way.
  if (starts) desktop_.offer({std::string(DragType::fileURL)});
  desktop_.move(to);
  if (starts) {
    dragging_ = true;
    SimDragContents contents;
    contents.sourceMask = control ? sourceMask & DragOperation::copy
                          : shift ? sourceMask & (DragOperation::generic | DragOperation::move)
                                  : sourceMask;
    contents.uris = {picked_->text()};
    panels_.beginDrag(std::move(contents), to);
  } else if (dragging_) {
    panels_.moveDrag(to);
  }
}

void SimHand::moveBy(double dx, double dy) {
  const Point at = desktop_.pointer();
  moveTo({at.x + dx, at.y + dy});
}

void SimHand::glide(Point to, double seconds, int steps) {
  if (steps < 1) throw std::invalid_argument("SimHand: a glide takes at least one step");
  const Point from = desktop_.pointer();
  for (int i = 1; i <= steps; ++i) {
    loop_.advance(seconds / steps);
    const double share = static_cast<double>(i) / steps;
    moveTo(i == steps ? to
                      : Point{from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share});
  }
}

bool SimHand::release(bool seen) {
  const bool taken = dragging_ && panels_.dragging() && panels_.drop();
  pressed_ = false;
  picked_.reset();
  dragging_ = false;
  desktop_.release(seen);
  return taken;
}

std::optional<Url> SimHand::dragged() const {
  return dragging_ ? picked_ : std::nullopt;
}

} // namespace tallowmere
