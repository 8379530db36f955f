#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <deque>
#include <optional>
#include <string>

namespace tallowmere {

// A canvas over a QPainter whose coordinates are the card's: the system font at pixel sizes
// (a point of the card is a device-independent pixel), semibold for bold, antialiased
// shapes, icons from the desktop's icon theme or drawn here when it has none.
class QtCanvas final : public Canvas {
public:
  explicit QtCanvas(QPainter& painter) : painter_(painter) {}

  // The system font of this size and weight.
  static QFont font(double size, FontWeight weight);

  Size measure(std::string_view text, double size, FontWeight weight) override;
  void drawText(std::string_view text, const Rect& in, double size, FontWeight weight,
                Color color) override;
  void fillRoundedRect(const Rect& rect, double radius, Color color) override;
  void strokeRoundedRect(const Rect& rect, double radius, double lineWidth, Color color) override;
  void drawImage(const Image& image, const Rect& square, double opacity) override;

  // What is drawn is to be clipped to this rounded rectangle (in the canvas's coordinates).
  // The clip is set only for what reaches its edge: drawing under a clip that is not a
  // rectangle costs the painter far more, and inside the shape it changes no pixel.
  void clippedTo(const QRectF& shape, double radius);

  struct FontSet {
    int pixels;
    FontWeight weight;
    QFont font;
    QFontMetricsF metrics;
  };

private:
  // The fonts and metrics of the sizes drawn so far: made anew for every label, they were
  // much of the cost of drawing a card.
  const FontSet& fontSet(double size, FontWeight weight);

  struct Measured {
    std::string text;
    int pixels;
    FontWeight weight;
    QString line;
    double width;
  };

  QPainter& painter_;
  std::deque<FontSet> fonts_;        // made for this canvas alone, off the application's thread
  std::optional<Measured> measured_; // the text measured last
  // Within save(): the rounded clip, when what is drawn in the box may reach its edge.
  void clipFor(const QRectF& box);

  struct Rounded {
    QRectF shape;
    double radius;
    QPainterPath path;
  };
  std::optional<Rounded> rounded_;
  const FontSet* painterFont_ = nullptr; // the font set on the painter, outside any save
};

QColor qtColor(Color color);

} // namespace tallowmere
