#include "platform/linux/wayland/display_route.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tallowmere {
namespace {

struct RouteCase {
  const char* name;
  SessionOffer offer;
  DisplayRoute route;
};

// A compositor that offers every global the layer-shell panels need.
constexpr SessionOffer layerShellCompositor{true, true, true, true, true, true, false};

SessionOffer with(SessionOffer offer, bool SessionOffer::*field, bool value) {
  offer.*field = value;
  return offer;
}

class RouteTable : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteTable, IsChosenFromWhatTheSessionOffers) {
  const RouteCase& c = GetParam();
  EXPECT_EQ(chooseRoute(c.offer), c.route);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, RouteTable,
    testing::Values(
        RouteCase{"X11Session", {}, DisplayRoute::x11},
        RouteCase{"X11SessionWithAnXServer", with({}, &SessionOffer::xwayland, true),
                  DisplayRoute::x11},
        // A Wayland variable left behind with no compositor to answer it.
        RouteCase{"WaylandUnreachable",
                  with(with(layerShellCompositor, &SessionOffer::waylandConnects, false),
                       &SessionOffer::xwayland, true),
                  DisplayRoute::x11},
        RouteCase{"LayerShell", layerShellCompositor, DisplayRoute::layerShell},
        RouteCase{"LayerShellBeforeXWayland",
                  with(layerShellCompositor, &SessionOffer::xwayland, true),
                  DisplayRoute::layerShell},
        RouteCase{"NoLayerShellButXWayland",
                  with(with(layerShellCompositor, &SessionOffer::layerShell, false),
                       &SessionOffer::xwayland, true),
                  DisplayRoute::xwayland},
        RouteCase{"NoDataDevicesButXWayland",
                  with(with(layerShellCompositor, &SessionOffer::dataDevices, false),
                       &SessionOffer::xwayland, true),
                  DisplayRoute::xwayland},
        RouteCase{"NoSharedMemory", with(layerShellCompositor, &SessionOffer::sharedMemory, false),
                  DisplayRoute::none},
        RouteCase{"NoSeat", with(layerShellCompositor, &SessionOffer::seat, false),
                  DisplayRoute::none},
        RouteCase{"NoLayerShellNoXWayland",
                  with(layerShellCompositor, &SessionOffer::layerShell, false),
                  DisplayRoute::none}),
    [](const testing::TestParamInfo<RouteCase>& each) { return std::string(each.param.name); });

TEST(DisplayRoute, EachRouteGivesTheSessionTheAppExpects) {
  EXPECT_EQ(sessionOf(DisplayRoute::x11), DisplaySession::x11);
  EXPECT_EQ(sessionOf(DisplayRoute::layerShell), DisplaySession::waylandEdge);
  EXPECT_EQ(sessionOf(DisplayRoute::xwayland), DisplaySession::waylandEdge);
  EXPECT_EQ(sessionOf(DisplayRoute::none), DisplaySession::waylandNoRoute);
}

TEST(DisplayRoute, NamesReadBack) {
  for (const DisplayRoute route :
       {DisplayRoute::x11, DisplayRoute::layerShell, DisplayRoute::xwayland, DisplayRoute::none})
    EXPECT_EQ(routeNamed(nameOf(route)), route);
  EXPECT_EQ(routeNamed("auto"), std::nullopt);
  EXPECT_EQ(routeNamed("Layer-Shell"), std::nullopt);
}

// Without a Wayland display in the environment the session is the X11 one, whatever X says.
TEST(DisplayRoute, ProbeWithoutWaylandIsX11) {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const std::string savedDisplay = display ? display : "";
  const std::string savedType = type ? type : "";
  unsetenv("WAYLAND_DISPLAY");
  setenv("XDG_SESSION_TYPE", "x11", 1);
  const SessionOffer offer = probeSession();
  if (display) setenv("WAYLAND_DISPLAY", savedDisplay.c_str(), 1);
  if (type)
    setenv("XDG_SESSION_TYPE", savedType.c_str(), 1);
  else
    unsetenv("XDG_SESSION_TYPE");
  EXPECT_FALSE(offer.waylandSession);
  EXPECT_EQ(chooseRoute(offer), DisplayRoute::x11);
}

// A Wayland session whose compositor is not there connects to nothing.
TEST(DisplayRoute, ProbeOfAnAbsentCompositorFindsNoConnection) {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const std::string saved = display ? display : "";
  setenv("WAYLAND_DISPLAY", "tallowmere-no-such-compositor", 1);
  const SessionOffer offer = probeSession();
  if (display)
    setenv("WAYLAND_DISPLAY", saved.c_str(), 1);
  else
    unsetenv("WAYLAND_DISPLAY");
  EXPECT_TRUE(offer.waylandSession);
  EXPECT_FALSE(offer.waylandConnects);
  EXPECT_EQ(chooseRoute(offer), DisplayRoute::x11);
}

} // namespace
} // namespace tallowmere
