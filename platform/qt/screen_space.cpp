#include "platform/qt/screen_space.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tallowmere {
namespace {

// Qt's y of the program's y = 0: the bottom edge of the primary screen.
double baseline() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return 0;
  const QRect geometry = primary->geometry();
  return geometry.y() + geometry.height();
}

} // namespace

Point fromQt(QPointF point) {
  return {point.x(), baseline() - point.y()};
}

Rect fromQt(const QRectF& rect) {
  return {{rect.x(), baseline() - (rect.y() + rect.height())}, {rect.width(), rect.height()}};
}

QPointF toQt(Point point) {
  return {point.x, baseline() - point.y};
}

QRectF toQt(const Rect& rect) {
  return {rect.minX(), baseline() - rect.maxY(), rect.size.width, rect.size.height};
}

QRect toQtPixels(const Rect& rect) {
  const QRectF exact = toQt(rect);
  return {static_cast<int>(std::lround(exact.x())), static_cast<int>(std::lround(exact.y())),
          static_cast<int>(std::lround(exact.width())),
          static_cast<int>(std::lround(exact.height()))};
}

} // namespace tallowmere
