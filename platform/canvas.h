#pragma once

#include "platform/color.h"
#include "platform/geometry.h"
#include "platform/image.h"

#include <string_view>

namespace tallowmere {

enum class FontWeight { regular, semibold };

// Drawing into a card, in the card's flipped coordinates: origin at its top left, y growing
// downward, in points. Text is UTF-8 in the system font. Main thread only, while the view
// is drawn.
class Canvas {
public:
  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  virtual ~Canvas() = default;

  // The width and the line height of the text as one line; zero width for empty text;
  // never fails.
  virtual Size measure(std::string_view text, double size, FontWeight weight) = 0;
  // Draws the text as one line from the rectangle's top left, shortened in the middle with
  // an ellipsis when wider than the rectangle, and clipped to it; never fails.
  virtual void drawText(std::string_view text, const Rect& in, double size, FontWeight weight,
                        Color color) = 0;
  // Fills the rectangle with corners of this radius (clamped to half its smaller side),
  // antialiased; never fails.
  virtual void fillRoundedRect(const Rect& rect, double radius, Color color) = 0;
  // Strokes the outline of that shape with a line of this width centred on it; never fails.
  virtual void strokeRoundedRect(const Rect& rect, double radius, double lineWidth,
                                 Color color) = 0;
  // Draws the whole image scaled into the square, source over, at the opacity; draws
  // nothing when the image cannot be found; never fails.
  virtual void drawImage(const Image& image, const Rect& square, double opacity) = 0;
};

} // namespace tallowmere
