#pragma once

#include "platform/linux/x_connection.h"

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

} // namespace tallowmere
