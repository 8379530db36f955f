#include "platform/linux/accessibility_switch.h"

#include "tests/linux/private_bus.h"
#include "tests/linux/x_test_session.h"
#include "tests/support/temporary_folder.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace tallowmere {
namespace {

using testing::PrivateBus;

// The accessibility bus launcher's switch, served from a thread of its own so that the
// switch's blocking calls find it answering.
class FakeLauncher {
public:
  FakeLauncher(const std::string& address, bool enabled) : enabled_(enabled) {
    std::promise<bool> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, address, &started] { serve(address, started); });
    if (ready.wait_for(std::chrono::seconds(10)) == std::future_status::ready) ok_ = ready.get();
  }
  ~FakeLauncher() {
    if (loop_ != nullptr) g_main_loop_quit(loop_);
    thread_.join();
  }
  bool ok() const { return ok_; }
  bool enabled() const { return enabled_; }

private:
  void serve(const std::string& address, std::promise<bool>& started) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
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
    bool owned = false;
    if (connection != nullptr &&
        g_dbus_connection_register_object(connection, "/org/a11y/bus", node->interfaces[0], &vtable,
                                          this, nullptr, nullptr) != 0) {
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.a11y.Bus", 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (reply != nullptr) {
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        owned = answer == 1; // the primary owner
        g_variant_unref(reply);
      }
    }
    if (owned) {
      loop_ = g_main_loop_new(context, FALSE);
      // Told from inside the running loop, so that a quit cannot come before it runs.
      GSource* running = g_idle_source_new();
      g_source_set_callback(
          running,
          [](gpointer promise) -> gboolean {
            static_cast<std::promise<bool>*>(promise)->set_value(true);
            return G_SOURCE_REMOVE;
          },
          &started, nullptr);
      g_source_attach(running, context);
      g_source_unref(running);
      g_main_loop_run(loop_);
    } else {
      started.set_value(false);
    }
    if (loop_ != nullptr) g_main_loop_unref(loop_);
    g_dbus_node_info_unref(node);
    if (connection != nullptr) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::atomic<bool> enabled_;
  std::atomic<GMainLoop*> loop_ = nullptr;
  bool ok_ = false;
  std::thread thread_;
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
