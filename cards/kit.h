#pragma once

#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/geometry.h"
#include "platform/image.h"

#include <optional>
#include <string_view>

namespace tallowmere {

// The height of one card row and of the strip at the top of a card.
inline constexpr double rowHeight = 25.0;
// The width of a card panel.
inline constexpr double panelWidth = 174.0;
// The accent of selection, hover and drop highlights.
inline constexpr Color blue{0.1, 0.45, 0.98, 1.0};

// One line of text centred vertically in the rectangle on a whole-point y, shortened in the
// middle when too wide.
void label(Canvas& canvas, std::string_view text, const Rect& in, double size, bool bold,
           Color color = Color::white());
inline void label(Canvas& canvas, std::string_view text, const Rect& in, bool bold,
                  Color color = Color::white()) {
  label(canvas, text, in, 13, bold, color);
}

// A label that ends at the rectangle's right edge, as a column of right-aligned short texts
// reads; one wider than the rectangle fills it and is shortened as a label is.
void trailingLabel(Canvas& canvas, std::string_view text, const Rect& in, double size, Color color);

// Fills a rounded rectangle.
void paint(Canvas& canvas, const Rect& rect, Color color, double radius = 6);

// Draws the image, when there is one, into the square of `size` whose left edge is x and
// whose vertical centre is y.
void icon(Canvas& canvas, const std::optional<Image>& image, double x, double y, double size,
          double opacity = 1.0);

// A strip that names the group of rows below it, across the rectangle; drawn as a card's own
// strip is when a drag stands over it and `highlighted`.
void heading(Canvas& canvas, std::string_view text, const Rect& strip, bool highlighted);

} // namespace tallowmere
