#pragma once

#include "platform/canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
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

  // The painter is clipped to this rounded rectangle (in the canvas's coordinates): a label
  // wholly inside it is clipped to its own rectangle alone, which costs far less than meeting
  // the rounded clip again.
  void clippedTo(const QRectF& shape, double radius) { rounded_ = {shape, radius}; }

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
  struct Rounded {
    QRectF shape;
    double radius;
  };
  std::optional<Rounded> rounded_;
  const FontSet* painterFont_ = nullptr; // the font set on the painter, outside any save
};

QColor qtColor(Color color);

} // namespace tallowmere
