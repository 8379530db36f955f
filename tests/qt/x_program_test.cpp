#include "tests/linux/private_bus.h"
#include "tests/qt/wait.h"
#include "tests/support/temporary_folder.h"
#include "tests/x/x_environment.h"
#include "tests/x/x_session.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <optional>

namespace tallowmere::testing {
namespace {

// Where the program's last menu item lies while its menu is on the screen: the menu is the
// window that the window manager does not manage, wider than a tray icon.
std::optional<std::pair<int, int>> lastMenuItem() {
  for (const auto& window : shownWindows({"--class", "tallowmere"})) {
    if (window.managed || window.width <= 60) continue;
    return std::pair{window.x + window.width / 2, window.y + window.height - 12};
  }
  return std::nullopt;
}

// Whether the program shows a window that the window manager manages, as the setup or
// reconnect window that a launch opens.
bool showsManagedWindow() {
  const auto windows = shownWindows({"--class", "tallowmere"});
  return std::any_of(windows.begin(), windows.end(),
                     [](const ShownWindow& window) { return window.managed && window.width != 1; });
}

bool xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{*which("xdotool")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return capture(argv).has_value();
}

TEST(XProgramProcess, StartsInTheTrayAndItsMenusQuitEndsIt) {
  REQUIRE_X();
  TemporaryFolder folder;
  // Leaks are checked in-process; the program's exit status must not carry those of the
  // graphics drivers that its windows load and unload.
  const auto program = Child::spawn(
      {TALLOWMERE_PROGRAM}, {"XDG_CONFIG_HOME=" + folder.path(), "XDG_STATE_HOME=" + folder.path(),
                             "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(program);
  std::optional<std::pair<int, int>> icon;
  ASSERT_TRUE(
      waitUntil([&] { return (icon = dockedIcon("tallowmere")).has_value() || program->ended(); },
                15000) &&
      icon)
      << "the icon never docked in the tray";
  EXPECT_FALSE(program->ended());

  // The launch opens the setup or reconnect window; a menu opened before that window comes
  // up would close as the window takes the focus, so let it come first.
  waitUntil(showsManagedWindow, 10000);
  // A tray icon that has just docked may not take the first click yet, and the tray may lay
  // its icons out again as others leave it: a few tries, each at the icon's place of the
  // moment and each waiting for the menu, before giving up.
  std::optional<std::pair<int, int>> quit;
  for (int attempt = 0; attempt < 3 && !quit; ++attempt) {
    icon = dockedIcon("tallowmere");
    ASSERT_TRUE(icon) << "the icon left the tray";
    ASSERT_TRUE(xdotool(
        {"mousemove", "--sync", std::to_string(icon->first), std::to_string(icon->second)}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    waitUntil([&] { return (quit = lastMenuItem()).has_value(); }, 5000);
  }
  ASSERT_TRUE(quit) << "the menu did not open";
  // The last item is "Quit Tallowmere".
  ASSERT_TRUE(
      xdotool({"mousemove", "--sync", std::to_string(quit->first), std::to_string(quit->second)}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(waitUntil([&] { return program->ended(); }, 10000)) << "the program did not end";
  EXPECT_EQ(program->status(), 0);
}

// The end of the session and Ctrl-C: the program ends by itself, through its own loop, rather
// than being cut off by the signal.
TEST(XProgramProcess, SIGTERMAndSIGINTEndItByItself) {
  REQUIRE_X();
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TemporaryFolder folder;
    const auto program = Child::spawn(
        {TALLOWMERE_PROGRAM}, {"XDG_CONFIG_HOME=" + folder.path(), "QT_QPA_PLATFORM=xcb",
                               "XDG_STATE_HOME=" + folder.path(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(program);
    ASSERT_TRUE(
        waitUntil([&] { return dockedIcon("tallowmere").has_value() || program->ended(); }, 15000));
    ASSERT_FALSE(program->ended());
    ::kill(program->pid(), signal);
    ASSERT_TRUE(waitUntil([&] { return program->ended(); }, 10000)) << "the program did not end";
    EXPECT_EQ(program->status(), 0);
  }
}

// A second launch on the same session bus: it hands its request to the running program and
// ends, and the options ask the running program.
TEST(XProgramProcess, ASecondLaunchHandsOverAndOneProgramRuns) {
  REQUIRE_X();
  TemporaryFolder folder;
  // A session of the test's own, so that no other program's name stands in the way.
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  const std::vector<std::string> environment{
      "XDG_CONFIG_HOME=" + folder.path(), "XDG_STATE_HOME=" + folder.path(), "QT_QPA_PLATFORM=xcb",
      "ASAN_OPTIONS=detect_leaks=0", "DBUS_SESSION_BUS_ADDRESS=" + bus.address()};
  const auto launch = [&](std::vector<std::string> options) {
    options.insert(options.begin(), TALLOWMERE_PROGRAM);
    return runToEnd(options, environment);
  };

  // Without a running program, a request says so; nothing starts.
  const auto alone = launch({"--status"});
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->status, 1);
  EXPECT_EQ(alone->errors, "tallowmere: Tallowmere is not running\n");
  EXPECT_EQ(dockedIcons("tallowmere"), 0u);

  const auto program = Child::spawn({TALLOWMERE_PROGRAM}, environment);
  ASSERT_TRUE(program);
  ASSERT_TRUE(
      waitUntil([&] { return dockedIcon("tallowmere").has_value() || program->ended(); }, 15000));
  ASSERT_FALSE(program->ended());
  EXPECT_EQ(dockedIcons("tallowmere"), 1u);

  const auto second = launch({});
  ASSERT_TRUE(second) << "the second launch did not end";
  EXPECT_EQ(second->status, 0) << second->errors;
  EXPECT_TRUE(second->output.starts_with("Tallowmere runs already")) << second->output;
  EXPECT_EQ(dockedIcons("tallowmere"), 1u) << "one tray icon";
  EXPECT_FALSE(program->ended());

  const auto status = launch({"--status"});
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 0) << status->errors;
  const auto lineEnd = status->output.find('\n');
  ASSERT_NE(lineEnd, std::string::npos) << status->output;
  EXPECT_GT(lineEnd, 0u) << "the status text";
  EXPECT_EQ(status->output.substr(lineEnd + 1), "Last drop: none\n");

  const auto undo = launch({"--undo"});
  ASSERT_TRUE(undo);
  EXPECT_EQ(undo->status, 1);
  EXPECT_EQ(undo->errors, "tallowmere: nothing to undo\n");
  const auto bad = launch({"--undo", "--bogus"});
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 2);

  const auto quit = launch({"--quit"});
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->status, 0) << quit->errors;
  ASSERT_TRUE(waitUntil([&] { return program->ended(); }, 10000)) << "the program did not end";
  EXPECT_EQ(program->status(), 0);
  const auto after = launch({"--status"});
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 1);
  EXPECT_EQ(after->errors, "tallowmere: Tallowmere is not running\n");
}

} // namespace
} // namespace tallowmere::testing
