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

// The straight colours of a premultiplied image, in one pass into the bitmap's own memory.
Bitmap straightBitmapOf(const QImage& image) {
  Bitmap bitmap{image.width(), image.height(), {}};
  bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) *
                       static_cast<std::size_t>(bitmap.height));
  // Most of a card is runs of one colour: each pixel like the one before costs no division.
  QRgb from = 0;
  QRgb straight = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    auto* to = bitmap.pixels.data() + static_cast<std::ptrdiff_t>(y) * bitmap.width;
    for (int x = 0; x < bitmap.width; ++x) {
      if (line[x] != from) {
        from = line[x];
        straight = qUnpremultiply(from);
      }
      to[x] = straight;
    }
  }
  return bitmap;
}

// The image a card is drawn on, kept from card to card: a fresh one of this size costs its
// pages anew every time.
QImage& drawingImage(int width, int height) {
  thread_local QImage image;
  if (image.width() != width || image.height() != height)
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  return image;
}

// The card's backdrop alone, drawn once for each shape and kept: most cards are of a few
// sizes, and every one starts from it.
const QImage& backdropImage(int width, int height, const QPainterPath& shape, double radius) {
  struct Drawn {
    int width = 0;
    int height = 0;
    double radius = -1;
    QImage image;
  };
  thread_local Drawn drawn;
  if (drawn.width != width || drawn.height != height || drawn.radius != radius) {
    drawn = {width, height, radius, QImage(width, height, QImage::Format_ARGB32_Premultiplied)};
    drawn.image.fill(Qt::transparent);
    QPainter painter(&drawn.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, qtColor(backdropColor));
  }
  return drawn.image;
}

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
  QImage& image = drawingImage(width, height);
  const double radius =
      std::clamp(backdrop.cornerRadius, 0.0, std::min(size.width, size.height) / 2);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, size.width, size.height), radius, radius);
  const QImage& blank = backdropImage(width, height, shape, radius);
  std::memcpy(image.bits(), blank.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
  view.setFrame({{0, 0}, size});
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    QtCanvas canvas(painter);
    view.draw(canvas, {{0, 0}, size});
  }
  return straightBitmapOf(image);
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
