#include "platform/qt/panel_painting.h"

#include "platform/qt/backdrop.h"
#include "platform/qt/qt_canvas.h"

#include <QPainterPath>

#include <algorithm>

namespace tallowmere {

void paintPanel(QPainter& painter, PanelView& view, const PanelSettings& settings, QSizeF size,
                const QRect& dirty) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF whole(QPointF(0, 0), size);
  if (settings.clearBackground) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(whole, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  if (settings.backdrop) {
    const double radius = std::clamp(settings.backdrop->cornerRadius, 0.0,
                                     std::min(whole.width(), whole.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(whole, radius, radius);
    painter.fillPath(shape, qtColor(backdropColor));
    painter.setClipPath(shape);
  }
  const Rect frame = view.frame();
  painter.translate(frame.minX(), frame.minY());
  QtCanvas canvas(painter);
  view.draw(canvas, {{dirty.x() - frame.minX(), dirty.y() - frame.minY()},
                     {static_cast<double>(dirty.width()), static_cast<double>(dirty.height())}});
}

} // namespace tallowmere
