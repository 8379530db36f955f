#include "platform/linux/accessibility_switch.h"

#include "tests/linux/private_bus.h"
#include "tests/linux/served_bus.h"
#include "tests/linux/x_test_session.h"
#include "tests/support/temporary_folder.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <atomic>

namespace tallowmere {
namespace {

using testing::PrivateBus;

// The accessibility bus launcher's switch, served from a thread of its own so that the
// switch's blocking calls find it answering.
class FakeLauncher {
public:
  FakeLauncher(const std::string& address, bool enabled)
      : enabled_(enabled),
        serving_([this, address] { return serve(address); }, [this] { close(); }) {}
  bool ok() const { return serving_.ok(); }
  bool enabled() const { return enabled_; }

private:
  bool serve(const std::string& address) {
    connection_ = testing::connectTo(address);
    node_ = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.a11y.Status'>"
        "<property name='IsEnabled' type='b' access='readwrite'/></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{
        nullptr,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
           gpointer self) -> GVariant* {
          return g_variant_new_boolean(static_cast<FakeLauncher*>(self)->enabled_);
        },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* value, GError**, gpointer self) -> gboolean {
          static_cast<FakeLauncher*>(self)->enabled_ = g_variant_get_boolean(value);
          return TRUE;
        },
        {}};
    return connection_ != nullptr &&
           g_dbus_connection_register_object(connection_, "/org/a11y/bus", node_->interfaces[0],
                                             &vtable, this, nullptr, nullptr) != 0 &&
           testing::ownName(connection_, "org.a11y.Bus");
  }
  void close() {
    if (node_ != nullptr) g_dbus_node_info_unref(node_);
    if (connection_ == nullptr) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  std::atomic<bool> enabled_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  testing::ServingThread serving_; // last: it serves the members above
};

TEST(AccessibilitySwitch, OffWhereNoBusOrNoLauncherAnswers) {
  testing::TemporaryFolder folder;
  AccessibilitySwitch nowhere("unix:path=" + folder.path() + "/nothing");
  EXPECT_FALSE(nowhere.enabled());
  nowhere.enable();
  EXPECT_FALSE(nowhere.enabled());

  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  AccessibilitySwitch unlaunched(bus.address());
  EXPECT_FALSE(unlaunched.enabled());
}

TEST(AccessibilitySwitch, FollowsTheLaunchersSwitchAndTurnsItOn) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  FakeLauncher launcher(bus.address(), false);
  ASSERT_TRUE(launcher.ok());
  AccessibilitySwitch accessibility(bus.address());
  EXPECT_FALSE(accessibility.enabled());
  accessibility.enable();
  EXPECT_TRUE(launcher.enabled());
  EXPECT_TRUE(accessibility.enabled());
}

} // namespace
} // namespace tallowmere
