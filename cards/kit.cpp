#include "cards/kit.h"

#include <algorithm>
#include <cmath>

namespace tallowmere {

void label(Canvas& canvas, std::string_view text, const Rect& in, double size, bool bold,
           Color color) {
  const FontWeight weight = bold ? FontWeight::semibold : FontWeight::regular;
  const double h = canvas.measure(text, size, weight).height;
  // std::round takes halves away from zero, so an odd height still lands on a whole point.
  const double y = std::round(in.midY() - h / 2);
  canvas.drawText(text, {{in.minX(), y}, {in.size.width, h + 1}}, size, weight, color);
}

void trailingLabel(Canvas& canvas, std::string_view text, const Rect& in, double size,
                   Color color) {
  const double width =
      std::min(canvas.measure(text, size, FontWeight::regular).width, in.size.width);
  label(canvas, text, {{in.maxX() - width, in.minY()}, {width, in.size.height}}, size, false,
        color);
}

void paint(Canvas& canvas, const Rect& rect, Color color, double radius) {
  canvas.fillRoundedRect(rect, radius, color);
}

void icon(Canvas& canvas, const std::optional<Image>& image, double x, double y, double size,
          double opacity) {
  if (!image) return;
  canvas.drawImage(*image, {{x, y - size / 2}, {size, size}}, opacity);
}

void heading(Canvas& canvas, std::string_view text, const Rect& strip, bool highlighted) {
  if (highlighted) {
    paint(canvas, strip, blue.withAlpha(0.2), 7);
    canvas.strokeRoundedRect(strip.insetBy(1, 1), 6, 1.5, blue);
  }
  label(canvas, text,
        {{strip.minX() + 8, strip.minY()}, {strip.size.width - 16, strip.size.height}}, 11, true,
        Color::lightGray());
  paint(canvas, {{strip.minX() + 6, strip.maxY() - 1}, {strip.size.width - 12, 0.5}},
        Color::white().withAlpha(0.26));
}

} // namespace tallowmere
