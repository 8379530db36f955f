#pragma once

#include "platform/linux/x11/atspi_calls.h"
#include "platform/linux/x11/x_window_picking.h"

#include <cstdint>
#include <optional>

// From an X window under a point to the accessible deepest under it, as the toolkits allow: the
// window's frame among its process's on the bus, then the toolkit's own hit test, with window
// coordinates for GTK 4 and a scan of the children's extents where a toolkit's chain stops.
namespace tallowmere::atspi {

// The application of the process on the bus; none when it has none there. `failed` is set
// when the registry lists no application at all: then the bus did not answer.
std::optional<Ref> application(const Call& c, BusPids& pids, std::int32_t pid, bool& failed);

struct Descent {
  Ref frame; // the application's frame that stands for the X window
  Ref hit;   // the deepest element reached in it; the frame itself when none is
};

// Down from the application's frame of the window to the root window's pixel (px, py); none
// when no frame of the application is showing.
std::optional<Descent> descend(const Call& c, const Ref& application, const XWindow& window, int px,
                               int py);

} // namespace tallowmere::atspi
