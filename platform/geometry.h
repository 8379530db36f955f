#pragma once

#include <cmath>

namespace tallowmere {

// Three coordinate spaces meet, all in points:
// - screen: origin at the bottom left of the primary screen, y growing upward (pointer
//   locations, screen and panel frames);
// - accessibility: origin at the top left of the primary screen, y growing downward;
// - card views: flipped, origin at the card's top left, y growing downward.
// The types do not say which space a value is in; the name of the field or argument does.

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  double minX() const { return origin.x; }
  double midX() const { return origin.x + size.width / 2; }
  double maxX() const { return origin.x + size.width; }
  double minY() const { return origin.y; }
  double midY() const { return origin.y + size.height / 2; }
  double maxY() const { return origin.y + size.height; }

  // Half-open, as the windowing system tests a point: the minimum edges belong to the
  // rectangle, the maximum edges do not.
  bool contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }

  // Shrunk by dx on the left and right and dy at both ends of y; negative values grow it.
  Rect insetBy(double dx, double dy) const {
    return {{origin.x + dx, origin.y + dy}, {size.width - 2 * dx, size.height - 2 * dy}};
  }

  bool operator==(const Rect&) const = default;
};

inline double distance(Point a, Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// A screen location in accessibility coordinates, given the primary screen's frame.
inline Point accessibilityPoint(Point screen, const Rect& primaryFrame) {
  return {screen.x, primaryFrame.maxY() - screen.y};
}

} // namespace tallowmere
