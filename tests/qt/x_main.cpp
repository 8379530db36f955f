// Tests on a real X server that they start themselves, with a window manager and a tray.
#include "tests/linux/private_bus.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"
#include "tests/x/x_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tallowmere::testing {
namespace {

// The application on the X session, with a session bus of the tests' own, never the machine's,
// which goes away while the tests' process still runs, as a desktop's does at logout. Without a
// tray watcher on it, or without a bus, Qt docks its tray icon through the X tray protocol.
struct QtOnX {
  QtOnX(int count, char** argv) : argc(count), application(argc, argv) {
    QApplication::setQuitOnLastWindowClosed(false);
  }

  static std::optional<std::string> addressOf(const PrivateBus& bus) {
    if (bus.address().empty()) return std::nullopt;
    return bus.address();
  }

  // The bus's clients end before it, and it before the X session.
  ScopedEnvironment platform{"QT_QPA_PLATFORM", "xcb"};
  TemporaryFolder folder;
  PrivateBus bus{folder.path()};
  ScopedEnvironment busAddress{"DBUS_SESSION_BUS_ADDRESS", addressOf(bus)};
  int argc; // QApplication keeps a reference to it
  QApplication application;
};

} // namespace
} // namespace tallowmere::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  using tallowmere::testing::QtOnX;
  ::testing::AddGlobalTestEnvironment(new tallowmere::testing::XEnvironment(
      "qt", [argc, argv] { return std::make_shared<QtOnX>(argc, argv); }));
  return RUN_ALL_TESTS();
}
