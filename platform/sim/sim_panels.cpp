#include "platform/sim/sim_panels.h"

#include "platform/desktop.h"

#include <algorithm>

namespace tallowmere {

// The drag as the view under it sees it.
class SimPanels::Info final : public DragInfo {
public:
  Info(const SimDragContents& contents, Point at, const Rect& panel, const Rect& view)
      : contents_(contents), at_(at), panel_(panel), view_(view) {}

  Point draggingLocation() const override { return {at_.x - panel_.minX(), at_.y - panel_.minY()}; }
  Point convertToView(Point p) const override {
    return {p.x - view_.minX(), panel_.size.height - p.y - view_.minY()};
  }
  std::size_t itemCount() const override { return contents_.items; }
  bool offersFileURL() const override { return contents_.fileURL; }
  DragOperationMask sourceOperationMask() const override { return contents_.sourceMask; }
  std::vector<Url> readFileURLs() override {
    std::vector<Url> files;
    for (const auto& uri : contents_.uris)
      if (auto file = Url::dragged(uri)) files.push_back(std::move(*file));
    return files;
  }

private:
  const SimDragContents& contents_;
  Point at_;
  Rect panel_;
  Rect view_;
};

SimPanels::SimPanel::SimPanel(SimPanels& owner, std::uint64_t id, std::shared_ptr<PanelView> view,
                              const Rect& frame, PanelSettings settings)
    : owner_(owner), id_(id), view_(std::move(view)), frame_(frame),
      settings_(std::move(settings)) {
  view_->setFrame({{0, 0}, frame.size});
  view_->setWindow(this);
}

SimPanels::SimPanel::~SimPanel() {
  view_->setWindow(nullptr);
  owner_.forget(*this);
}

void SimPanels::SimPanel::setFrame(const Rect& frame, bool display) {
  frame_ = frame;
  view_->setFrame({{0, 0}, frame.size});
  if (display && visible_) ++displays_;
}

void SimPanels::SimPanel::hide() {
  visible_ = false;
}

void SimPanels::SimPanel::showWithoutActivating() {
  visible_ = true;
  owner_.raise(*this);
}

Rect SimPanels::SimPanel::rectToScreen(const Rect& r) const {
  const Rect v = view_->frame();
  return {{frame_.minX() + v.minX() + r.minX(), frame_.maxY() - (v.minY() + r.maxY())}, r.size};
}

SimPanels::SimPanels(Loop& loop) : loop_(loop) {}

SimPanels::~SimPanels() {
  if (drag_ && drag_->periodic) drag_->periodic->invalidate();
}

std::unique_ptr<Panel> SimPanels::makeFloatingCard(std::shared_ptr<PanelView> view,
                                                   const Rect& frame,
                                                   const PanelSettings& settings) {
  auto panel = std::make_unique<SimPanel>(*this, nextId_++, std::move(view), frame, settings);
  live_.push_back(panel.get());
  zOrder_.push_back(panel.get());
  return panel;
}

std::vector<SimPanels::SimPanel*> SimPanels::panels() const {
  return live_;
}

void SimPanels::forget(SimPanel& panel) {
  std::erase(live_, &panel);
  std::erase(zOrder_, &panel);
}

void SimPanels::raise(SimPanel& panel) {
  std::erase(zOrder_, &panel);
  zOrder_.push_back(&panel);
}

SimPanels::SimPanel* SimPanels::find(std::uint64_t id) const {
  const auto found =
      std::find_if(live_.begin(), live_.end(), [id](const SimPanel* p) { return p->id() == id; });
  return found == live_.end() ? nullptr : *found;
}

SimPanels::SimPanel* SimPanels::under(Point at) const {
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
    SimPanel* panel = *it;
    const auto& types = panel->settings().dropTypes;
    const bool takesFiles = std::find(types.begin(), types.end(), DragType::fileURL) != types.end();
    if (panel->visible() && panel->frame().contains(at)) return takesFiles ? panel : nullptr;
  }
  return nullptr;
}

DragOperationMask SimPanels::offered() const {
  return drag_ ? drag_->offered : DragOperation::none;
}

void SimPanels::beginDrag(SimDragContents contents, Point at) {
  drag_ = Drag{std::move(contents), at, 0, DragOperation::none, {}, nullptr};
  track();
}

void SimPanels::moveDrag(Point to) {
  if (!drag_) return;
  drag_->at = to;
  track();
}

// Sends exit and enter as the drag crosses from one panel to another, else an update.
void SimPanels::track() {
  SimPanel* target = under(drag_->at);
  if (target && target->id() == drag_->over) {
    update();
    return;
  }
  const std::uint64_t id = target ? target->id() : 0;
  if (drag_->over != 0) leave();
  // Leaving may have closed panels, the one entered next among them.
  target = find(id);
  if (!target) return;
  drag_->over = id;
  const auto view = target->view();
  drag_->entered = view;
  Info info(drag_->contents, drag_->at, target->frame(), view->frame());
  drag_->offered = view->draggingEntered(info);
  if (view->wantsPeriodicDraggingUpdates()) {
    drag_->periodic = loop_.every(periodicInterval, TimerMode::common, [this] {
      if (drag_ && drag_->over != 0) update();
    });
  }
}

void SimPanels::update() {
  SimPanel* panel = find(drag_->over);
  if (!panel || !panel->visible()) {
    leave();
    return;
  }
  const auto view = panel->view();
  Info info(drag_->contents, drag_->at, panel->frame(), view->frame());
  drag_->offered = view->draggingUpdated(info);
}

void SimPanels::leave() {
  if (drag_->periodic) drag_->periodic->invalidate();
  drag_->periodic.reset();
  SimPanel* panel = find(drag_->over);
  drag_->over = 0;
  drag_->offered = DragOperation::none;
  if (!panel) return;
  const auto view = panel->view();
  Info info(drag_->contents, drag_->at, panel->frame(), view->frame());
  view->draggingExited(info);
}

bool SimPanels::drop() {
  if (!drag_) return false;
  bool taken = false;
  SimPanel* panel = find(drag_->over);
  if (panel && drag_->offered != DragOperation::none) {
    if (drag_->periodic) drag_->periodic->invalidate();
    const auto view = panel->view();
    Info info(drag_->contents, drag_->at, panel->frame(), view->frame());
    taken = view->prepareForDragOperation(info) && view->performDragOperation(info);
  } else if (panel) {
    leave();
  }
  Drag ended = std::move(*drag_);
  drag_.reset();
  if (ended.periodic) ended.periodic->invalidate();
  if (const auto view = ended.entered.lock()) {
    const SimPanel* host = find(ended.over);
    Info info(ended.contents, ended.at, host ? host->frame() : view->frame(), view->frame());
    view->draggingEnded(info);
  }
  return taken;
}

} // namespace tallowmere
