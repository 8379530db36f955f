#include "platform/linux/x11/accessibility_switch.h"

#include "tests/linux/private_bus.h"
#include "tests/linux/served_bus.h"
#include "tests/linux/x_test_session.h"
#include "tests/support/temporary_folder.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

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

// A launcher that holds every question about its switch until the test lets it answer.
class HeldLauncher {
public:
  HeldLauncher(const std::string& address, bool enabled)
      : enabled_(enabled),
        serving_([this, address] { return serve(address); }, [this] { close(); }) {}
  bool ok() const { return serving_.ok(); }
  std::size_t held() const {
    const std::lock_guard lock(mutex_);
    return held_.size();
  }
  // Answers the questions held so far.
  void answer() {
    std::vector<GDBusMethodInvocation*> now;
    {
      const std::lock_guard lock(mutex_);
      now.swap(held_);
    }
    for (GDBusMethodInvocation* invocation : now)
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(v)", g_variant_new_boolean(enabled_.load())));
  }

private:
  bool serve(const std::string& address) {
    connection_ = testing::connectTo(address);
    node_ = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.a11y.Status'>"
        "<property name='IsEnabled' type='b' access='readwrite'/></interface></node>",
        nullptr);
    // Without property handlers the property calls come to the method handler, to be
    // answered later.
    static const GDBusInterfaceVTable vtable{[](GDBusConnection*, const gchar*, const gchar*,
                                                const gchar*, const gchar*, GVariant*,
                                                GDBusMethodInvocation* invocation, gpointer self) {
                                               auto* launcher = static_cast<HeldLauncher*>(self);
                                               const std::lock_guard lock(launcher->mutex_);
                                               launcher->held_.push_back(invocation);
                                             },
                                             nullptr,
                                             nullptr,
                                             {}};
    return connection_ != nullptr &&
           g_dbus_connection_register_object(connection_, "/org/a11y/bus", node_->interfaces[0],
                                             &vtable, this, nullptr, nullptr) != 0 &&
           testing::ownName(connection_, "org.a11y.Bus");
  }
  void close() {
    answer();
    if (node_ != nullptr) g_dbus_node_info_unref(node_);
    if (connection_ == nullptr) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  std::atomic<bool> enabled_;
  mutable std::mutex mutex_;
  std::vector<GDBusMethodInvocation*> held_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  testing::ServingThread serving_; // last: it serves the members above
};

TEST(AccessibilitySwitch, OffWhereNoBusOrNoLauncherAnswers) {
  testing::TemporaryFolder folder;
  testing::Watches watches;
  AccessibilitySwitch nowhere("unix:path=" + folder.path() + "/nothing", watches.hook());
  EXPECT_FALSE(nowhere.enabled());
  nowhere.enable();
  watches.pump(50);
  EXPECT_FALSE(nowhere.enabled());

  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  AccessibilitySwitch unlaunched(bus.address(), watches.hook());
  EXPECT_FALSE(unlaunched.enabled());
  watches.pump(50);
  EXPECT_FALSE(unlaunched.enabled());
}

TEST(AccessibilitySwitch, FollowsTheLaunchersSwitchAndTurnsItOn) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  FakeLauncher launcher(bus.address(), false);
  ASSERT_TRUE(launcher.ok());
  testing::Watches watches;
  AccessibilitySwitch accessibility(bus.address(), watches.hook());
  std::vector<bool> told;
  accessibility.onChange([&](bool on) { told.push_back(on); });
  EXPECT_FALSE(accessibility.enabled());
  accessibility.enable();
  EXPECT_TRUE(watches.waitUntil([&] { return launcher.enabled(); }));
  EXPECT_TRUE(watches.waitUntil([&] { return accessibility.enabled(); }));
  // The question asked before the switch was set may answer first, with the old value.
  ASSERT_FALSE(told.empty());
  EXPECT_TRUE(told.back());
  EXPECT_LE(told.size(), 2u);
  if (told.size() == 2) {
    EXPECT_FALSE(told.front());
  }
}

// The launcher holds its answers: every question returns at once with what was known, one
// question at a time goes out, and the answer arrives later through the loop.
TEST(AccessibilitySwitch, AnswersAtOnceAndLearnsLater) {
  testing::TemporaryFolder folder;
  PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  HeldLauncher launcher(bus.address(), true);
  ASSERT_TRUE(launcher.ok());
  testing::Watches watches;
  AccessibilitySwitch accessibility(bus.address(), watches.hook());
  std::vector<bool> told;
  accessibility.onChange([&](bool on) { told.push_back(on); });

  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(accessibility.enabled());
  ASSERT_TRUE(watches.waitUntil([&] { return launcher.held() > 0; }));
  watches.pump(50);
  EXPECT_EQ(launcher.held(), 1u) << "one question at a time";
  EXPECT_TRUE(told.empty());

  launcher.answer();
  EXPECT_TRUE(watches.waitUntil([&] { return accessibility.enabled(); }));
  EXPECT_EQ(told, std::vector<bool>{true});
}

} // namespace
} // namespace tallowmere
