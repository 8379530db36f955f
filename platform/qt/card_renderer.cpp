#include "platform/qt/card_renderer.h"

#include "platform/qt/panel_painting.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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

namespace {

QImage& paintedCard(PanelView& view, Size size, const Backdrop& backdrop) {
  if (!QGuiApplication::instance()) throw std::logic_error("painting a card needs a QtRuntime");
  const int width = std::max(1, static_cast<int>(std::ceil(size.width)));
  const int height = std::max(1, static_cast<int>(std::ceil(size.height)));
  QImage& image = drawingImage(width, height);
  view.setFrame({{0, 0}, size});
  PanelSettings settings;
  settings.clearBackground = true;
  settings.backdrop = backdrop;
  QPainter painter(&image);
  paintPanel(painter, view, settings, QSizeF(size.width, size.height), image.rect());
  return image;
}

} // namespace

void paintCard(PanelView& view, Size size, const Backdrop& backdrop) {
  paintedCard(view, size, backdrop);
}

Bitmap renderCard(PanelView& view, Size size, const Backdrop& backdrop) {
  return straightBitmapOf(paintedCard(view, size, backdrop));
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
