#include "platform/qt/panel_painting.h"

#include "platform/qt/backdrop.h"
#include "platform/qt/qt_canvas.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tallowmere {
namespace {

// The backdrop alone, drawn once for each size and kept: most cards are of a few sizes, and
// filling the rounded shape anew cost more than all of a card's rows.
const QImage& backdropImage(QSizeF size, double radius, qreal ratio) {
  struct Drawn {
    QSizeF size;
    double radius = -1;
    qreal ratio = 0;
    QImage image;
  };
  thread_local Drawn drawn;
  if (drawn.size != size || drawn.radius != radius || drawn.ratio != ratio) {
    QImage image(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                 std::max(1, static_cast<int>(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath shape;
      shape.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
      painter.fillPath(shape, qtColor(backdropColor));
    }
    drawn = {size, radius, ratio, std::move(image)};
  }
  return drawn.image;
}

} // namespace

void paintPanel(QPainter& painter, PanelView& view, const PanelSettings& settings, QSizeF size,
                const QRect& dirty) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF whole(QPointF(0, 0), size);
  if (settings.clearBackground) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!settings.backdrop) painter.fillRect(whole, Qt::transparent);
  }
  double radius = 0;
  if (settings.backdrop) {
    radius = std::clamp(settings.backdrop->cornerRadius, 0.0,
                        std::min(whole.width(), whole.height()) / 2);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // Transparent outside its corners: drawn as the source, it clears the panel too.
    painter.drawImage(QPointF(0, 0), backdropImage(size, radius, ratio));
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const Rect frame = view.frame();
  painter.translate(frame.minX(), frame.minY());
  QtCanvas canvas(painter);
  if (settings.backdrop) canvas.clippedTo(whole.translated(-frame.minX(), -frame.minY()), radius);
  view.draw(canvas, {{dirty.x() - frame.minX(), dirty.y() - frame.minY()},
                     {static_cast<double>(dirty.width()), static_cast<double>(dirty.height())}});
}

} // namespace tallowmere
