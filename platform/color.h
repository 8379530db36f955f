#pragma once

namespace tallowmere {

// An sRGB colour with alpha, each component from 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
  bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  // The light grey of secondary text: two thirds of white.
  static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
};

} // namespace tallowmere
