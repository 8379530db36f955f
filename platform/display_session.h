#pragma once

namespace tallowmere {

// What the display session lets the program see of other applications' drags, decided once at
// launch from what the session offers.
enum class DisplaySession {
  // An X11 server: held drags are watched where the user trusts the program.
  x11,
  // A Wayland compositor with a way for the program's own panels to take a drag (layer-shell
  // surfaces, or windows under XWayland that receive the drop's data): only a drag into those
  // panels is seen, so the edge zone is the way in.
  waylandEdge,
  // A Wayland compositor where no panel of the program can take another application's drag.
  waylandNoRoute,
};

} // namespace tallowmere
