#include "app/edge_zone.h"

#include "app/messages.h"
#include "cards/card.h"
#include "cards/kit.h"
#include "platform/panel_view.h"

namespace tallowmere {
namespace {

// What the zone draws and how the drag reaches it.
class ZoneView final : public PanelView {
public:
  explicit ZoneView(std::weak_ptr<EdgeZone> zone) : zone_(std::move(zone)) {}

  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override { frame_ = frame; }
  void setWindow(Panel* panel) override { panel_ = panel; }
  void draw(Canvas& canvas, const Rect&) override {
    const double radius = std::min(frame_.size.width, frame_.size.height) / 2;
    paint(canvas, {{0, 0}, frame_.size}, blue.withAlpha(0.6), radius);
  }
  bool acceptsFirstMouse() const override { return true; }
  void scrollWheel(const WheelEvent&) override {}
  bool wantsPeriodicDraggingUpdates() const override { return false; }
  DragOperationMask draggingEntered(DragInfo& info) override { return draggingUpdated(info); }
  DragOperationMask draggingUpdated(DragInfo& info) override {
    const auto zone = zone_.lock();
    if (!zone || !panel_ || info.itemCount() != 1 || !info.offersFileURL())
      return DragOperation::none;
    const Point inWindow = info.draggingLocation();
    const Rect at = panel_->frame();
    zone->dragAt({at.minX() + inWindow.x, at.minY() + inWindow.y});
    // The zone itself files nothing: the card beside it does.
    return DragOperation::none;
  }
  void draggingExited(DragInfo&) override {
    if (const auto zone = zone_.lock()) zone->dragLeft();
  }
  bool prepareForDragOperation(DragInfo&) override { return false; }
  bool performDragOperation(DragInfo&) override { return false; }
  void draggingEnded(DragInfo&) override {
    if (const auto zone = zone_.lock()) zone->dragEnded();
  }

private:
  std::weak_ptr<EdgeZone> zone_;
  Rect frame_;
  Panel* panel_ = nullptr;
};

PanelSettings zoneSettings() {
  PanelSettings settings = floatingSettings();
  settings.dropTypes = {std::string(DragType::fileURL)};
  return settings;
}

} // namespace

std::shared_ptr<EdgeZone> EdgeZone::create(Desktop& desktop, Panels& panels) {
  return std::make_shared<EdgeZone>(Key(), desktop, panels);
}

EdgeZone::EdgeZone(Key, Desktop& desktop, Panels& panels) : desktop_(desktop), panels_(panels) {}

EdgeZone::~EdgeZone() = default;

void EdgeZone::setEdge(Edge edge) {
  edge_ = edge;
  markMenu();
  apply();
}

void EdgeZone::follow(bool dragsWatched, bool active) {
  watched_ = dragsWatched;
  active_ = active;
  apply();
}

bool EdgeZone::shown() const {
  return panel_ && shownAt_;
}

std::optional<Rect> EdgeZone::frame() const {
  if (!panel_) return std::nullopt;
  return panel_->frame();
}

std::optional<Rect> EdgeZone::place() const {
  const auto screens = desktop_.screens();
  if (screens.empty() || edge_ == Edge::off) return std::nullopt;
  const Rect s = screens.front().frame;
  const double t = watched_ ? thickness : stripThickness;
  const double w = s.size.width / 3;
  const double h = s.size.height / 3;
  switch (edge_) {
  case Edge::left:
    return Rect{{s.minX(), s.minY() + h}, {t, h}};
  case Edge::right:
    return Rect{{s.maxX() - t, s.minY() + h}, {t, h}};
  case Edge::top:
    return Rect{{s.minX() + w, s.maxY() - t}, {w, t}};
  case Edge::bottom:
    return Rect{{s.minX() + w, s.minY()}, {w, t}};
  case Edge::off:
    break;
  }
  return std::nullopt;
}

void EdgeZone::apply() {
  if (edge_ == Edge::off || !active_) {
    hide();
    return;
  }
  if (!watched_) {
    if (const auto at = place()) showAt(*at);
    return;
  }
  hide();
  look();
}

void EdgeZone::look() {
  if (edge_ == Edge::off || !active_ || !watched_) return;
  const auto held = fileDragHeld;
  const bool wanted = held && held();
  if (wanted == shownAt_) return;
  if (!wanted) {
    hide();
    return;
  }
  if (const auto at = place()) showAt(*at);
}

void EdgeZone::showAt(const Rect& frame) {
  if (!panel_) {
    panel_ = panels_.makeFloatingCard(std::make_shared<ZoneView>(weak_from_this()), frame,
                                      zoneSettings());
  } else {
    panel_->setFrame(frame, false);
  }
  panel_->showWithoutActivating();
  panel_->setNeedsDisplay();
  shownAt_ = true;
}

// The window goes with it, as a card's does: between drags the program keeps no window of its
// own on the screen's edge for the session's panels and trays to meet.
void EdgeZone::hide() {
  panel_.reset();
  shownAt_ = false;
}

void EdgeZone::dragAt(Point at) {
  if (!shownAt_) return;
  if (const auto call = entered) call(at);
}

void EdgeZone::dragLeft() {
  if (const auto call = left) call();
}

void EdgeZone::dragEnded() {
  if (const auto call = ended) call();
}

std::shared_ptr<Menu> EdgeZone::menu() {
  if (menu_) return menu_;
  menu_ = std::make_shared<Menu>();
  const std::pair<Edge, const char*> choices[] = {{Edge::left, message::edgeLeft},
                                                  {Edge::right, message::edgeRight},
                                                  {Edge::top, message::edgeTop},
                                                  {Edge::bottom, message::edgeBottom},
                                                  {Edge::off, message::edgeOff}};
  for (const auto& [edge, title] : choices) {
    auto item = menu_->add(title, [weak = weak_from_this(), chosenEdge = edge] {
      const auto self = weak.lock();
      if (!self) return;
      self->setEdge(chosenEdge);
      if (const auto call = self->chosen) call(chosenEdge);
    });
    items_.emplace_back(edge, std::move(item));
  }
  markMenu();
  return menu_;
}

void EdgeZone::markMenu() {
  for (const auto& [edge, item] : items_)
    item->checked = edge == edge_;
}

} // namespace tallowmere
