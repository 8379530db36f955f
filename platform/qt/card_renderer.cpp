#include "platform/qt/card_renderer.h"

#include "platform/qt/backdrop.h"
#include "platform/qt/qt_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace tallowmere {
namespace {

Bitmap bitmapOf(const QImage& image) {
  const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
  Bitmap bitmap{straight.width(), straight.height(), {}};
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) *
                       static_cast<std::size_t>(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
    std::copy(line, line + bitmap.width,
              bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width);
  }
  return bitmap;
}

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw std::system_error(std::make_error_code(std::errc::io_error), what + " " + path);
}

} // namespace

Bitmap renderCard(PanelView& view, Size size, const Backdrop& backdrop) {
  if (!QGuiApplication::instance()) throw std::logic_error("renderCard needs a QtRuntime");
  const int width = std::max(1, static_cast<int>(std::ceil(size.width)));
  const int height = std::max(1, static_cast<int>(std::ceil(size.height)));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  view.setFrame({{0, 0}, size});
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius =
        std::clamp(backdrop.cornerRadius, 0.0, std::min(size.width, size.height) / 2);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.width, size.height), radius, radius);
    painter.fillPath(shape, qtColor(backdropColor));
    painter.setClipPath(shape);
    QtCanvas canvas(painter);
    view.draw(canvas, {{0, 0}, size});
  }
  return bitmapOf(image);
}

void writePng(const Bitmap& bitmap, const std::string& path) {
  QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height; ++y)
    std::memcpy(image.scanLine(y),
                bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width,
                static_cast<std::size_t>(bitmap.width) * sizeof(std::uint32_t));
  if (!image.save(QString::fromStdString(path), "PNG")) fail("cannot write", path);
}

Bitmap readPng(const std::string& path) {
  QImage image;
  if (!image.load(QString::fromStdString(path), "PNG")) fail("cannot read", path);
  return bitmapOf(image);
}

} // namespace tallowmere
