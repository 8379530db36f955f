#include "platform/linux/x11/x_desktop.h"

#include "platform/linux/x11/x_button_monitor.h"

#include "tests/linux/x_test_session.h"
#include "tests/support/temporary_folder.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace tallowmere {
namespace {

using testing::Child;
using testing::xdotool;

// Xvfb's screen, as the session starts it.
constexpr double width = 1280;
constexpr double height = 1024;

// Another client of the server, as a file manager would be.
class Client {
public:
  Client() : x_("") {}
  xcb_connection_t* c() const { return x_.get(); }
  xcb_window_t root() const { return x_.root(); }
  xcb_atom_t atom(const std::string& name) { return x_.atom(name); }

  xcb_window_t window(int x, int y) {
    const xcb_window_t id = xcb_generate_id(c());
    xcb_create_window(c(), XCB_COPY_FROM_PARENT, id, root(), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    return id;
  }
  void set(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint8_t format,
           std::uint32_t count, const void* data) {
    xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
    xcb_flush(c());
  }

private:
  XConnection x_;
};

class XDesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_X();
    desktop = std::make_unique<XDesktop>(watches.hook(), "", noBus());
  }
  void TearDown() override {
    if (pressed) xdotool({"mouseup", "1"});
  }

  std::string noBus() { return "unix:path=" + folder.path() + "/no-bus"; }

  bool press() { return pressed = xdotool({"mousedown", "1"}); }
  bool release() {
    pressed = false;
    return xdotool({"mouseup", "1"});
  }
  bool moveTo(int x, int y) {
    return xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
  }

  testing::TemporaryFolder folder;
  testing::Watches watches;
  std::unique_ptr<XDesktop> desktop;
  bool pressed = false;
};

class XMonitorTest : public XDesktopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(XMonitorTest, ReportsTheLeftButtonEvenUnderAnotherClientsGrab) {
  Client other;
  if (GetParam()) {
    const XcbReply<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
        other.c(),
        xcb_grab_pointer(other.c(), 0, other.root(),
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                         XCB_CURRENT_TIME),
        nullptr));
    ASSERT_TRUE(grab && grab->status == XCB_GRAB_STATUS_SUCCESS);
  }
  ASSERT_TRUE(moveTo(300, 300));
  std::vector<MouseEvent> events;
  const auto monitor = desktop->monitor([&](MouseEvent event) { events.push_back(event); });
  ASSERT_TRUE(monitor);

  ASSERT_TRUE(press());
  ASSERT_TRUE(watches.waitUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events.front(), MouseEvent::leftDown);
  EXPECT_EQ(desktop->pressedButtons() & Desktop::leftButton, Desktop::leftButton);

  ASSERT_TRUE(moveTo(340, 310));
  ASSERT_TRUE(release());
  ASSERT_TRUE(watches.waitUntil([&] { return events.back() == MouseEvent::leftUp; }));
  EXPECT_EQ(std::count(events.begin(), events.end(), MouseEvent::leftDown), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), MouseEvent::leftUp), 1);
  EXPECT_EQ(desktop->pressedButtons(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Grab, XMonitorTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Grabbed" : "Free"; });

// The core pointer mapping with the left and right buttons swapped while it lives, as a
// left-handed user's desktop sets it.
class LeftHanded {
public:
  LeftHanded() {
    const XcbReply<xcb_get_pointer_mapping_reply_t> reply(
        xcb_get_pointer_mapping_reply(x_.c(), xcb_get_pointer_mapping(x_.c()), nullptr));
    if (!reply || xcb_get_pointer_mapping_map_length(reply.get()) < 3) return;
    const std::uint8_t* map = xcb_get_pointer_mapping_map(reply.get());
    saved_.assign(map, map + xcb_get_pointer_mapping_map_length(reply.get()));
    std::vector<std::uint8_t> swapped = saved_;
    std::swap(swapped[0], swapped[2]);
    set_ = apply(swapped);
  }
  ~LeftHanded() {
    if (set_) apply(saved_);
  }
  bool set() const { return set_; }

private:
  bool apply(const std::vector<std::uint8_t>& map) {
    const XcbReply<xcb_set_pointer_mapping_reply_t> reply(xcb_set_pointer_mapping_reply(
        x_.c(), xcb_set_pointer_mapping(x_.c(), static_cast<std::uint8_t>(map.size()), map.data()),
        nullptr));
    return reply && reply->status == XCB_MAPPING_STATUS_SUCCESS;
  }
  Client x_;
  std::vector<std::uint8_t> saved_;
  bool set_ = false;
};

TEST_F(XDesktopTest, ALeftHandedMappingMakesTheRightButtonTheLeftOne) {
  // Not where other tests begin: a move with --sync to where the pointer is waits for ever.
  ASSERT_TRUE(moveTo(360, 330));
  std::vector<MouseEvent> events;
  const auto monitor = desktop->monitor([&](MouseEvent event) { events.push_back(event); });
  ASSERT_TRUE(monitor);
  const LeftHanded swapped;
  ASSERT_TRUE(swapped.set());

  // The physical left button is now the right one: no report.
  ASSERT_TRUE(xdotool({"click", "1"}));
  // The physical right button is the left one, down and up.
  ASSERT_TRUE(xdotool({"mousedown", "3"}));
  ASSERT_TRUE(watches.waitUntil([&] { return !events.empty(); }));
  EXPECT_EQ(desktop->pressedButtons() & Desktop::leftButton, Desktop::leftButton);
  ASSERT_TRUE(xdotool({"mouseup", "3"}));
  ASSERT_TRUE(watches.waitUntil([&] { return events.size() >= 2; }));
  EXPECT_EQ(events, (std::vector{MouseEvent::leftDown, MouseEvent::leftUp}));
}

TEST_F(XDesktopTest, RemovingTheMonitorEndsItsReports) {
  int events = 0;
  auto monitor = desktop->monitor([&](MouseEvent) { ++events; });
  ASSERT_TRUE(monitor);
  monitor.reset();
  std::vector<MouseEvent> later;
  const auto witness = desktop->monitor([&](MouseEvent event) { later.push_back(event); });
  ASSERT_TRUE(press());
  ASSERT_TRUE(release());
  ASSERT_TRUE(watches.waitUntil([&] { return later.size() >= 2; }));
  EXPECT_EQ(events, 0);
}

// A pointer that moves with no button held must not wake the program: raw motion is selected
// only from the press to the release.
TEST_F(XDesktopTest, RawMotionIsSelectedOnlyWhileTheButtonIsHeld) {
  ASSERT_TRUE(moveTo(420, 420));
  int wakes = 0;
  const DescriptorWatch hook = watches.hook();
  const DescriptorWatch counted = [&](int fd, std::function<void()> readable) {
    return hook(fd, [&wakes, readable = std::move(readable)] {
      ++wakes;
      readable();
    });
  };
  std::vector<MouseEvent> events;
  const auto monitor =
      XButtonMonitor::install("", counted, [&](MouseEvent event) { events.push_back(event); });
  ASSERT_TRUE(monitor);
  constexpr std::uint32_t motion = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
  constexpr std::uint32_t buttons =
      XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
  EXPECT_EQ(monitor->selected(), buttons);

  // Relative moves, as a mouse makes them: the server warps the pointer for an absolute one,
  // which makes no raw event. Each move's event, were there one, is with the program once the
  // move is seen done.
  const auto wander = [&] {
    for (int step = 1; step <= 8; ++step) {
      if (!xdotool({"mousemove_relative", "--sync", "7", step % 2 ? "3" : "-3"})) return false;
      watches.pump(0);
    }
    return true;
  };
  wakes = 0;
  ASSERT_TRUE(wander());
  EXPECT_EQ(wakes, 0) << "moves with no button held reached the program";
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(press());
  ASSERT_TRUE(watches.waitUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events.front(), MouseEvent::leftDown);
  EXPECT_EQ(monitor->selected(), buttons | motion);
  ASSERT_TRUE(wander());
  EXPECT_TRUE(watches.waitUntil([&] {
    return std::count(events.begin(), events.end(), MouseEvent::leftDragged) >= 8;
  })) << "a drag's moves were not reported: "
      << std::count(events.begin(), events.end(), MouseEvent::leftDragged);

  ASSERT_TRUE(release());
  ASSERT_TRUE(watches.waitUntil([&] { return events.back() == MouseEvent::leftUp; }));
  EXPECT_EQ(monitor->selected(), buttons);
  wakes = 0;
  ASSERT_TRUE(wander());
  EXPECT_EQ(wakes, 0) << "moves after the release reached the program";
  EXPECT_EQ(events.back(), MouseEvent::leftUp);
}

TEST_F(XDesktopTest, PointerInTheProgramsCoordinates) {
  for (const auto& [x, y] : {std::pair{0, 0}, {100, 200}, {1279, 1023}, {640, 512}}) {
    SCOPED_TRACE(::testing::Message() << x << "," << y);
    ASSERT_TRUE(moveTo(x, y));
    EXPECT_EQ(desktop->pointer(), (Point{double(x), height - y})) << x << "," << y;
  }
}

TEST_F(XDesktopTest, ScreensHaveTheirOriginAtTheBottomLeft) {
  const auto screens = desktop->screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].frame, (Rect{{0, 0}, {width, height}}));
  const Rect visible = screens[0].visibleFrame;
  EXPECT_GT(visible.size.width, 0);
  EXPECT_GT(visible.size.height, 0);
  EXPECT_GE(visible.minX(), 0);
  EXPECT_GE(visible.minY(), 0);
  EXPECT_LE(visible.maxX(), width);
  EXPECT_LE(visible.maxY(), height);
}

// Two monitors of different heights, the primary one on the right, while it lives: the left
// one takes over the server's own output, the right one is virtual.
class TwoMonitors {
public:
  TwoMonitors()
      : set_(testing::run({"xrandr", "--setmonitor", "Left", "640/170x1024/270+0+0", "screen"}) &&
             testing::run({"xrandr", "--setmonitor", "*Right", "640/170x768/200+640+0", "none"})) {}
  ~TwoMonitors() {
    testing::run({"xrandr", "--delmonitor", "Right"});
    testing::run({"xrandr", "--delmonitor", "Left"});
  }
  bool set() const { return set_; }

private:
  bool set_;
};

TEST_F(XDesktopTest, ScreensAreTheMonitorsThePrimaryFirstWithTheOriginAtItsBottomLeft) {
  const TwoMonitors monitors;
  if (!monitors.set()) GTEST_SKIP() << "xrandr cannot set monitors on this server";
  const auto screens = desktop->screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].frame, (Rect{{0, 0}, {640, 768}}));
  EXPECT_EQ(screens[1].frame, (Rect{{-640, 768 - 1024}, {640, 1024}}));
  for (const auto& screen : screens) {
    SCOPED_TRACE(::testing::Message()
                 << "screen at " << screen.frame.minX() << "," << screen.frame.minY());
    EXPECT_GE(screen.visibleFrame.minX(), screen.frame.minX());
    EXPECT_LE(screen.visibleFrame.maxY(), screen.frame.maxY());
  }
  ASSERT_TRUE(moveTo(700, 100));
  EXPECT_EQ(desktop->pointer(), (Point{60, 668}));
  ASSERT_TRUE(moveTo(10, 1000));
  EXPECT_EQ(desktop->pointer(), (Point{-630, -232}));
}

// A desktop scaled twice, as Qt's device-independent points are on a high-density screen.
TEST_F(XDesktopTest, AScaledDesktopSpeaksInPointsOfItsScale) {
  XDesktop scaled(watches.hook(), "", noBus(), 2);
  ASSERT_TRUE(moveTo(700, 100));
  EXPECT_EQ(scaled.pointer(), (Point{350, (height - 100) / 2}));
  const auto screens = scaled.screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].frame, (Rect{{0, 0}, {width / 2, height / 2}}));
  EXPECT_LE(screens[0].visibleFrame.maxX(), width / 2);
  EXPECT_LE(screens[0].visibleFrame.maxY(), height / 2);
}

TEST_F(XDesktopTest, FrontmostIsTheActiveWindowsClassAndTheServersPid) {
  Client other;
  const xcb_window_t window = other.window(100, 100);
  const char names[] = "caja\0Caja";
  other.set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof names, names);
  // A pid that a client may claim but the server knows better.
  const std::uint32_t claimed = 1;
  other.set(window, other.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &claimed);
  xcb_map_window(other.c(), window);
  xcb_flush(other.c());

  const auto activate = [&] {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = other.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager, which window managers obey
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(other.c(), 0, other.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(other.c());
  };
  ASSERT_TRUE(watches.waitUntil([&] {
    activate();
    const auto front = desktop->frontmost();
    return front && front->identifier == "Caja";
  }));
  EXPECT_EQ(desktop->frontmost()->pid, ::getpid());
}

TEST_F(XDesktopTest, NoDragTypesWithoutADragOrFromOurOwnWindows) {
  EXPECT_TRUE(desktop->dragTypes().empty());
  ASSERT_TRUE(press());
  EXPECT_TRUE(desktop->dragTypes().empty()) << "a press that drags nothing";

  Client ours;
  const xcb_window_t window = ours.window(0, 0);
  const xcb_atom_t list = ours.atom("text/uri-list");
  ours.set(window, ours.atom("XdndTypeList"), XCB_ATOM_ATOM, 32, 1, &list);
  xcb_set_selection_owner(ours.c(), window, ours.atom("XdndSelection"), XCB_CURRENT_TIME);
  xcb_flush(ours.c());
  EXPECT_TRUE(desktop->dragTypes().empty());
}

struct DragCase {
  const char* name;
  std::vector<std::string> owner; // the source's mode, then its types
  std::vector<std::string> expected;
};

void PrintTo(const DragCase& drag, std::ostream* out) {
  *out << drag.name;
}

class XDragTypesTest : public XDesktopTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(XDragTypesTest, AreWhatTheSelectionOwnerNamesWhileTheButtonIsHeld) {
  const std::string ready = folder.path() + "/ready";
  std::vector<std::string> argv{TALLOWMERE_XDND_OWNER, GetParam().owner.front(), ready};
  argv.insert(argv.end(), GetParam().owner.begin() + 1, GetParam().owner.end());
  const auto source = Child::spawn(argv);
  ASSERT_TRUE(source);
  ASSERT_TRUE(watches.waitUntil([&] { return std::filesystem::exists(ready); }));
  EXPECT_TRUE(desktop->dragTypes().empty()) << "the button is up";

  // The press as the monitor hears it, which is what a drag begun during it is measured by.
  std::vector<MouseEvent> events;
  const auto monitor = desktop->monitor([&](MouseEvent event) { events.push_back(event); });
  ASSERT_TRUE(monitor);
  ASSERT_TRUE(press());
  ASSERT_TRUE(watches.waitUntil([&] { return !events.empty(); }));
  EXPECT_EQ(desktop->dragTypes(), GetParam().expected);
  // A source that did not answer is not waited for again.
  EXPECT_EQ(desktop->dragTypes(), GetParam().expected);
}

TEST_F(XDesktopTest, TargetsThatComeLateAreReadAtALaterAsk) {
  const std::string ready = folder.path() + "/ready";
  const auto source =
      Child::spawn({TALLOWMERE_XDND_OWNER, "late", ready, "TARGETS", "text/uri-list"});
  ASSERT_TRUE(source);
  ASSERT_TRUE(watches.waitUntil([&] { return std::filesystem::exists(ready); }));
  ASSERT_TRUE(press());
  const std::vector<std::string> expected{"TARGETS", "text/uri-list",
                                          std::string(DragType::fileURL)};
  EXPECT_TRUE(watches.waitUntil([&] { return desktop->dragTypes() == expected; }, 5000));
}

// Qt's drag of three types or fewer names them only to its target: a drag that such a source
// began during the press offers types unnamed, and the one question it refuses is not asked
// again.
TEST_F(XDesktopTest, ASourceThatNamesNoTypesButTookTheSelectionDuringThePressIsUnnamed) {
  std::vector<MouseEvent> events;
  const auto monitor = desktop->monitor([&](MouseEvent event) { events.push_back(event); });
  ASSERT_TRUE(monitor);
  ASSERT_TRUE(press());
  ASSERT_TRUE(watches.waitUntil([&] { return !events.empty(); }));
  const std::string ready = folder.path() + "/ready";
  const auto source = Child::spawn({TALLOWMERE_XDND_OWNER, "mute", ready, "text/uri-list"});
  ASSERT_TRUE(source);
  ASSERT_TRUE(watches.waitUntil([&] { return std::filesystem::exists(ready); }));
  const std::vector<std::string> expected{std::string(DragType::unnamed)};
  EXPECT_EQ(desktop->dragTypes(), expected);
  EXPECT_EQ(desktop->dragTypes(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, XDragTypesTest,
    ::testing::Values(
        DragCase{"TypeList",
                 {"list", "text/uri-list", "text/plain"},
                 {"text/uri-list", "text/plain", std::string(DragType::fileURL)}},
        DragCase{"Targets",
                 {"targets", "TARGETS", "x-special/gnome-copied-files"},
                 {"TARGETS", "x-special/gnome-copied-files", std::string(DragType::fileURL)}},
        DragCase{"Text", {"targets", "UTF8_STRING", "text/plain"}, {"UTF8_STRING", "text/plain"}},
        DragCase{"Silent", {"silent", "text/uri-list"}, {}},
        // Left from an earlier drag: it took the selection before this press.
        DragCase{"MuteFromBefore", {"mute", "text/uri-list"}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(XDesktopTest, NoTrustWithoutAnAccessibilityBus) {
  EXPECT_FALSE(desktop->trusted());
  desktop->promptTrust();
  EXPECT_FALSE(desktop->trusted());
}

} // namespace
} // namespace tallowmere
