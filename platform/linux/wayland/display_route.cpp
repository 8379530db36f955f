#include "platform/linux/wayland/display_route.h"

#include <array>
#include <utility>

namespace tallowmere {
namespace {

constexpr std::array<std::pair<DisplayRoute, std::string_view>, 4> names{{
    {DisplayRoute::x11, "x11"},
    {DisplayRoute::layerShell, "layer-shell"},
    {DisplayRoute::xwayland, "xwayland"},
    {DisplayRoute::none, "none"},
}};

} // namespace

DisplayRoute chooseRoute(const SessionOffer& offer) {
  if (!offer.waylandSession || !offer.waylandConnects) return DisplayRoute::x11;
  if (offer.layerShell && offer.dataDevices && offer.sharedMemory && offer.seat)
    return DisplayRoute::layerShell;
  if (offer.xwayland) return DisplayRoute::xwayland;
  return DisplayRoute::none;
}

DisplaySession sessionOf(DisplayRoute route) {
  switch (route) {
  case DisplayRoute::x11:
    return DisplaySession::x11;
  case DisplayRoute::layerShell:
  case DisplayRoute::xwayland:
    return DisplaySession::waylandEdge;
  case DisplayRoute::none:
    break;
  }
  return DisplaySession::waylandNoRoute;
}

std::string_view nameOf(DisplayRoute route) {
  for (const auto& [each, name] : names)
    if (each == route) return name;
  return "none";
}

std::optional<DisplayRoute> routeNamed(std::string_view name) {
  for (const auto& [route, each] : names)
    if (each == name) return route;
  return std::nullopt;
}

} // namespace tallowmere
