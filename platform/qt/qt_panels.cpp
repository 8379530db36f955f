#include "platform/qt/qt_panels.h"

#include "platform/desktop.h"
#include "platform/qt/carried_drag.h"
#include "platform/qt/panel_painting.h"
#include "platform/qt/screen_space.h"
#include "platform/qt/utility_window_type.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace tallowmere {
namespace {

DragOperationMask fromQt(Qt::DropActions actions) {
  DragOperationMask mask = DragOperation::none;
  if (actions & Qt::CopyAction) mask |= DragOperation::copy;
  // A file manager's move is the operation the controller calls generic.
  if (actions & Qt::MoveAction) mask |= DragOperation::move | DragOperation::generic;
  return mask;
}

std::optional<Qt::DropAction> toQt(DragOperationMask operation) {
  if (operation & (DragOperation::generic | DragOperation::move)) return Qt::MoveAction;
  if (operation & DragOperation::copy) return Qt::CopyAction;
  return std::nullopt;
}

} // namespace

class CardWidget final : public QWidget {
public:
  CardWidget(std::shared_ptr<PanelView> view, const PanelSettings& settings)
      : QWidget(nullptr, flags(settings)), view_(std::move(view)), settings_(settings) {
    setAttribute(Qt::WA_ShowWithoutActivating, settings.nonActivating);
    setAttribute(Qt::WA_TranslucentBackground, settings.clearBackground);
    setAttribute(Qt::WA_X11DoNotAcceptFocus, settings.nonActivating);
    setFocusPolicy(Qt::NoFocus);
    takesFiles_ = std::find(settings.dropTypes.begin(), settings.dropTypes.end(),
                            DragType::fileURL) != settings.dropTypes.end();
    setAcceptDrops(takesFiles_);
    periodic_.setInterval(QtPanels::periodicInterval);
    periodic_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&periodic_, &QTimer::timeout, this, [this] { repeat(); });
  }

  // The view is no longer shown here: nothing reaches it any more.
  void detach() {
    periodic_.stop();
    detached_ = true;
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    if (detached_) return;
    const auto view = view_;
    QPainter painter(this);
    paintPanel(painter, *view, settings_, size(), event->rect());
  }

  void wheelEvent(QWheelEvent* event) override {
    if (detached_) return;
    const QPoint pixels = event->pixelDelta();
    const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 8.0;
    const auto view = view_;
    view->scrollWheel({delta});
    event->accept();
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    carried_ = carriedBy(event->mimeData());
    if (detached_ || !takesFiles_ || carried_.files.empty()) {
      event->ignore();
      return;
    }
    inside_ = true;
    remember(event);
    const auto view = view_;
    CarriedDragInfo info = infoAt(event->position());
    answer(event, view->draggingEntered(info));
    // Accepted whatever it offers, so that the moves that follow still arrive.
    event->accept();
    if (view->wantsPeriodicDraggingUpdates()) periodic_.start();
  }

  void dragMoveEvent(QDragMoveEvent* event) override {
    if (detached_) return;
    remember(event);
    const auto view = view_;
    CarriedDragInfo info = infoAt(event->position());
    answer(event, view->draggingUpdated(info));
  }

  void dragLeaveEvent(QDragLeaveEvent*) override {
    periodic_.stop();
    if (detached_ || !inside_) return;
    inside_ = false;
    const auto view = view_;
    CarriedDragInfo info = infoAt(last_);
    view->draggingExited(info);
  }

  void dropEvent(QDropEvent* event) override {
    periodic_.stop();
    if (detached_) return;
    remember(event);
    const auto view = view_;
    CarriedDragInfo info = infoAt(event->position());
    bool taken = false;
    if (offered_ != DragOperation::none) {
      taken = view->prepareForDragOperation(info) && view->performDragOperation(info);
    } else {
      view->draggingExited(info);
    }
    const auto action = toQt(offered_);
    if (taken && action) {
      event->setDropAction(*action);
      event->accept();
    } else {
      event->ignore();
    }
    view->draggingEnded(info);
    inside_ = false;
  }

private:
  static Qt::WindowFlags flags(const PanelSettings& settings) {
    Qt::WindowFlags flags = Qt::Window;
    if (settings.ignoresCycle || settings.nonActivating) flags = Qt::Tool;
    if (settings.borderless) flags |= Qt::FramelessWindowHint;
    if (settings.level == WindowLevel::floating) flags |= Qt::WindowStaysOnTopHint;
    if (settings.nonActivating) flags |= Qt::WindowDoesNotAcceptFocus;
    if (!settings.shadow) flags |= Qt::NoDropShadowWindowHint;
    return flags;
  }

  void remember(QDropEvent* event) {
    actions_ = event->possibleActions();
    last_ = event->position();
  }

  CarriedDragInfo infoAt(QPointF at) const {
    return CarriedDragInfo(carried_, fromQt(actions_), at, height(), view_->frame());
  }

  void answer(QDragMoveEvent* event, DragOperationMask operation) {
    offered_ = operation;
    const auto action = toQt(operation);
    if (action && (event->possibleActions() & *action)) {
      event->setDropAction(*action);
      event->accept();
    } else {
      offered_ = DragOperation::none;
      event->ignore();
    }
  }

  // The last position again, as if the pointer had moved there.
  void repeat() {
    if (detached_ || !inside_) {
      periodic_.stop();
      return;
    }
    const auto view = view_;
    CarriedDragInfo info = infoAt(last_);
    const DragOperationMask operation = view->draggingUpdated(info);
    const auto action = toQt(operation);
    offered_ = action && (actions_ & *action) ? operation : DragOperation::none;
  }

  std::shared_ptr<PanelView> view_;
  PanelSettings settings_;
  bool takesFiles_ = false;
  bool detached_ = false;
  QTimer periodic_;
  Carried carried_;
  bool inside_ = false;
  Qt::DropActions actions_;
  QPointF last_;
  DragOperationMask offered_ = DragOperation::none;
};

std::unique_ptr<Panel> QtPanels::makeFloatingCard(std::shared_ptr<PanelView> view,
                                                  const Rect& frame,
                                                  const PanelSettings& settings) {
  auto panel = std::make_unique<QtPanel>(std::move(view), frame, settings);
  if (utilityOnly_ && panel->widget()) markUtilityOnly(*panel->widget());
  return panel;
}

QtPanel::QtPanel(std::shared_ptr<PanelView> view, const Rect& frame, const PanelSettings& settings)
    : view_(std::move(view)), widget_(new CardWidget(view_, settings)), frame_(frame) {
  widget_->setGeometry(toQtPixels(frame));
  view_->setFrame({{0, 0}, frame.size});
  view_->setWindow(this);
}

QtPanel::~QtPanel() {
  view_->setWindow(nullptr);
  if (widget_) {
    widget_->detach();
    widget_->hide();
    widget_->deleteLater();
  }
}

Rect QtPanel::frame() const {
  return frame_;
}

void QtPanel::setFrame(const Rect& frame, bool display) {
  frame_ = frame;
  view_->setFrame({{0, 0}, frame.size});
  if (!widget_) return;
  widget_->setGeometry(toQtPixels(frame));
  if (display && widget_->isVisible()) widget_->repaint();
}

void QtPanel::hide() {
  if (widget_) widget_->hide();
}

void QtPanel::showWithoutActivating() {
  if (!widget_) return;
  widget_->show();
  widget_->raise();
}

Rect QtPanel::rectToScreen(const Rect& r) const {
  const Rect v = view_->frame();
  return {{frame_.minX() + v.minX() + r.minX(), frame_.maxY() - (v.minY() + r.maxY())}, r.size};
}

void QtPanel::setNeedsDisplay() {
  if (widget_) widget_->update();
}

QWidget* QtPanel::widget() const {
  return widget_.data();
}

} // namespace tallowmere
