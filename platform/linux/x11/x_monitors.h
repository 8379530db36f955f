#pragma once

#include "platform/geometry.h"
#include "platform/linux/x11/x_connection.h"

#include <utility>
#include <vector>

namespace tallowmere {

// One monitor of the X screen, in root-window pixels.
struct XMonitor {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const XMonitor&) const = default;
};

// The active monitors as RandR 1.5 lists them, the primary one first (else the first one
// listed); the root window as the one monitor where RandR lists none or is missing.
std::vector<XMonitor> monitors(XConnection& x);

// Between the root window's pixels (origin at its top left, y down) and the spaces the program
// speaks: its screen space, in points of `scale` pixels with the origin at the bottom left of
// the primary monitor and y up, as Qt's is; and accessibility coordinates, in the same points
// with the origin at the primary's top left and y down.
struct XSpace {
  XMonitor primary;
  double scale = 1;

  Point toProgram(double x, double y) const {
    return {(x - primary.x) / scale, (primary.y + primary.height - y) / scale};
  }
  Rect toProgram(const XMonitor& area) const {
    const Point bottomLeft = toProgram(area.x, area.y + area.height);
    return {bottomLeft, {area.width / scale, area.height / scale}};
  }
  // The root pixel under an accessibility point.
  std::pair<double, double> fromAccessibility(Point at) const {
    return {primary.x + at.x * scale, primary.y + at.y * scale};
  }
};

// The space of the monitors as they are now.
XSpace space(XConnection& x, double scale);

} // namespace tallowmere
