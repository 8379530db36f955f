#include "platform/qt/qt_desktop.h"

#include "platform/qt/screen_space.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tallowmere {

Point QtDesktop::pointer() {
  return fromQt(QPointF(QCursor::pos()));
}

std::uint32_t QtDesktop::pressedButtons() {
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? leftButton : 0;
}

std::vector<Screen> QtDesktop::screens() {
  std::vector<Screen> all;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return all;
  all.push_back(
      {fromQt(QRectF(primary->geometry())), fromQt(QRectF(primary->availableGeometry()))});
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen == primary) continue;
    all.push_back(
        {fromQt(QRectF(screen->geometry())), fromQt(QRectF(screen->availableGeometry()))});
  }
  return all;
}

} // namespace tallowmere
