// Which processes have an application on the accessibility bus, as its registry lists them.
#include "platform/linux/accessibility_registry.h"

#include "tests/linux/fake_accessible_app.h"
#include "tests/linux/private_bus.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

namespace tallowmere {
namespace {

using testing::FakeAccessibleApp;
using testing::PrivateBus;

TEST(AccessibilityRegistry, ListsTheProcessOfEachRegisteredApplication) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  EXPECT_EQ(accessibilityApplications(bus.address()), std::nullopt)
      << "no launcher: the bus cannot tell";

  testing::FakeNode frame;
  frame.path = "frame";
  frame.role = 23; // a frame
  FakeAccessibleApp app(bus.address(), {frame});
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(accessibilityApplications(bus.address()),
            std::set<std::int32_t>{static_cast<std::int32_t>(::getpid())});
}

TEST(AccessibilityRegistry, NoSessionBusTellsNothing) {
  EXPECT_EQ(accessibilityApplications("unix:path=/nonexistent/tallowmere-bus"), std::nullopt);
}

} // namespace
} // namespace tallowmere
