#pragma once

#include "platform/display_session.h"

#include <optional>
#include <string_view>

namespace tallowmere {

// How the program's panels reach the screen: the X server of an X11 session, layer-shell
// surfaces of the Wayland compositor, X11 windows under XWayland, or none at all.
enum class DisplayRoute { x11, layerShell, xwayland, none };

// What the session offers, as found at launch before the toolkit starts.
struct SessionOffer {
  bool waylandSession = false; // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland
  bool waylandConnects = false;
  // The compositor's globals that layer-shell panels need.
  bool layerShell = false;
  bool dataDevices = false;
  bool sharedMemory = false;
  bool seat = false;
  bool xwayland = false; // DISPLAY set and an X connection opens
  bool operator==(const SessionOffer&) const = default;
};

// The route the offer allows; a Wayland compositor is judged by its globals, never its name.
// A Wayland session that cannot be reached is taken for the X11 one it ran before.
DisplayRoute chooseRoute(const SessionOffer& offer);
DisplaySession sessionOf(DisplayRoute route);
std::string_view nameOf(DisplayRoute route);
std::optional<DisplayRoute> routeNamed(std::string_view name);

// Looks at the environment, the Wayland registry and the X display; never fails.
SessionOffer probeSession();

} // namespace tallowmere
