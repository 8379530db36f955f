#pragma once

#include "platform/geometry.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace tallowmere {

// Between Qt's desktop space (origin at the top left of the virtual desktop, y growing
// downward, device-independent pixels) and the program's screen space (origin at the bottom
// left of the primary screen, y growing upward, points of the same size). Every conversion
// goes through here. Needs a QGuiApplication.
Point fromQt(QPointF point);
Rect fromQt(const QRectF& rect);
QPointF toQt(Point point);
QRectF toQt(const Rect& rect);
// The rectangle in whole pixels, rounded to the nearest.
QRect toQtPixels(const Rect& rect);

} // namespace tallowmere
