#include "platform/qt/qt_canvas.h"

#include "platform/qt/icons.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>

namespace tallowmere {
namespace {

// Names may hold line breaks and other controls; one line shows them as spaces.
QString oneLine(std::string_view text) {
  QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (QChar& c : line) {
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  }
  return line;
}

// Whether every pixel that a drawing within the box may touch lies wholly inside the rounded
// rectangle, where its clip would change nothing: the box grown to whole device pixels and one
// more, for what antialiasing and rounding spill, against the shape less half a pixel, for the
// flattening of its arcs.
bool within(const QRectF& box, const QRectF& shape, double radius, qreal ratio) {
  const double pixel = 1 / ratio;
  const QRectF reach(QPointF(std::floor(box.left() * ratio) / ratio - pixel,
                             std::floor(box.top() * ratio) / ratio - pixel),
                     QPointF(std::ceil(box.right() * ratio) / ratio + pixel,
                             std::ceil(box.bottom() * ratio) / ratio + pixel));
  constexpr double spare = 0.5;
  if (!shape.adjusted(spare, spare, -spare, -spare).contains(reach)) return false;
  // Each corner of the reach, against the arc of the shape's corner it lies in, if any.
  const double arc = std::max(radius - spare, 0.0);
  for (const QPointF corner :
       {reach.topLeft(), reach.topRight(), reach.bottomLeft(), reach.bottomRight()}) {
    const double dx =
        corner.x() - std::clamp(corner.x(), shape.left() + radius, shape.right() - radius);
    const double dy =
        corner.y() - std::clamp(corner.y(), shape.top() + radius, shape.bottom() - radius);
    if (dx != 0 && dy != 0 && dx * dx + dy * dy > arc * arc) return false;
  }
  return true;
}

QRectF qtRect(const Rect& r) {
  return {r.minX(), r.minY(), r.size.width, r.size.height};
}

QPainterPath roundedPath(const Rect& rect, double radius) {
  const double r = std::clamp(radius, 0.0, std::min(rect.size.width, rect.size.height) / 2);
  QPainterPath path;
  if (r > 0)
    path.addRoundedRect(qtRect(rect), r, r);
  else
    path.addRect(qtRect(rect));
  return path;
}

} // namespace

QColor qtColor(Color color) {
  auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
  return QColor::fromRgbF(unit(color.red), unit(color.green), unit(color.blue), unit(color.alpha));
}

QFont QtCanvas::font(double size, FontWeight weight) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setWeight(weight == FontWeight::semibold ? QFont::DemiBold : QFont::Normal);
  return font;
}

namespace {

// Fonts kept from paint to paint, for the system font they were made from and the resolution
// they measure at: resolving a font anew cost a tenth of painting a card. Fonts belong to the
// application, so they go with it.
struct KeptFonts {
  QFont base;
  int dpi = 0;
  std::deque<QtCanvas::FontSet> sets;
};
KeptFonts* keptFonts = nullptr;

} // namespace

const QtCanvas::FontSet& QtCanvas::fontSet(double size, FontWeight weight) {
  const auto* application = QCoreApplication::instance();
  // Only the application's own thread keeps them; any other makes its own for each canvas.
  const bool keeping = application && QThread::currentThread() == application->thread();
  if (keeping && !keptFonts) {
    keptFonts = new KeptFonts;
    qAddPostRoutine([] {
      delete keptFonts;
      keptFonts = nullptr;
    });
  }
  std::deque<FontSet>& sets = keeping ? keptFonts->sets : fonts_;
  const int dpi = painter_.device() ? painter_.device()->logicalDpiY() : 0;
  if (keeping && (keptFonts->dpi != dpi || keptFonts->base != QGuiApplication::font())) {
    sets.clear();
    keptFonts->base = QGuiApplication::font();
    keptFonts->dpi = dpi;
  }
  const int pixels = std::max(1, static_cast<int>(std::lround(size)));
  for (const auto& set : sets) {
    if (set.pixels == pixels && set.weight == weight) return set;
  }
  QFont f = font(size, weight);
  QFontMetricsF metrics(f, painter_.device());
  return sets.emplace_back(FontSet{pixels, weight, std::move(f), std::move(metrics)});
}

Size QtCanvas::measure(std::string_view text, double size, FontWeight weight) {
  const FontSet& set = fontSet(size, weight);
  QString line = oneLine(text);
  const double width = set.metrics.horizontalAdvance(line);
  measured_ = {std::string(text), set.pixels, weight, std::move(line), width};
  return {width, set.metrics.height()};
}

void QtCanvas::drawText(std::string_view text, const Rect& in, double size, FontWeight weight,
                        Color color) {
  const FontSet& set = fontSet(size, weight);
  QString shown;
  // A label measures its text just before drawing it: one that fits is not shortened, and
  // needs no second shaping to find that out.
  if (measured_ && measured_->text == text && measured_->pixels == set.pixels &&
      measured_->weight == weight && measured_->width <= in.size.width)
    shown = measured_->line;
  else
    shown = set.metrics.elidedText(oneLine(text), Qt::ElideMiddle, in.size.width);
  const QRectF box = qtRect(in);
  // Set outside the saved state, and once for a run of labels of one font: the painter resolves
  // a font anew at every setting, and loses its engines with it.
  if (painterFont_ != &set) {
    painter_.setFont(set.font);
    painterFont_ = &set;
  }
  painter_.save();
  clipFor(box);
  painter_.setClipRect(box, Qt::IntersectClip);
  painter_.setPen(qtColor(color));
  // At its baseline, as the box's top left would place it: a line drawn into a box goes
  // through the line breaking, which one line needs not.
  painter_.drawText(QPointF(box.left(), box.top() + set.metrics.ascent()), shown);
  painter_.restore();
}

void QtCanvas::fillRoundedRect(const Rect& rect, double radius, Color color) {
  painter_.save();
  clipFor(qtRect(rect));
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.fillPath(roundedPath(rect, radius), qtColor(color));
  painter_.restore();
}

void QtCanvas::strokeRoundedRect(const Rect& rect, double radius, double lineWidth, Color color) {
  painter_.save();
  const double half = lineWidth / 2;
  clipFor(qtRect(rect).adjusted(-half, -half, half, half));
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.strokePath(roundedPath(rect, radius), QPen(qtColor(color), lineWidth));
  painter_.restore();
}

void QtCanvas::drawImage(const Image& image, const Rect& square, double opacity) {
  const qreal ratio = painter_.device() ? painter_.device()->devicePixelRatioF() : 1.0;
  const int pixels = std::max(1, static_cast<int>(std::ceil(square.size.width * ratio)));
  QPixmap pixmap = iconPixmap(image, pixels);
  if (pixmap.isNull()) return;
  painter_.save();
  clipFor(qtRect(square));
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setOpacity(painter_.opacity() * std::clamp(opacity, 0.0, 1.0));
  painter_.drawPixmap(qtRect(square), pixmap, QRectF(pixmap.rect()));
  painter_.restore();
}

void QtCanvas::clippedTo(const QRectF& shape, double radius) {
  QPainterPath path;
  path.addRoundedRect(shape, radius, radius);
  rounded_ = Rounded{shape, radius, std::move(path)};
}

void QtCanvas::clipFor(const QRectF& box) {
  if (!rounded_) return;
  const qreal ratio = painter_.device() ? painter_.device()->devicePixelRatioF() : 1.0;
  if (!within(box, rounded_->shape, rounded_->radius, ratio))
    painter_.setClipPath(rounded_->path, Qt::IntersectClip);
}

} // namespace tallowmere
