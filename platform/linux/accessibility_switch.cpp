#include "platform/linux/accessibility_switch.h"

#include "platform/linux/bus_connection.h"

#include <gio/gio.h>

namespace tallowmere {
namespace {

constexpr const char* launcher = "org.a11y.Bus";
constexpr const char* launcherPath = "/org/a11y/bus";
constexpr const char* statusInterface = "org.a11y.Status";
constexpr const char* enabledProperty = "IsEnabled";
// Asked on the main thread at every trust check, so an absent launcher must not stall it.
constexpr int timeoutMs = 500;

} // namespace

struct AccessibilitySwitch::Bus {
  explicit Bus(std::string address) : connection(std::move(address)) {}
  BusConnection connection;
};

AccessibilitySwitch::AccessibilitySwitch(std::string address)
    : bus_(std::make_unique<Bus>(std::move(address))) {}

AccessibilitySwitch::~AccessibilitySwitch() = default;

bool AccessibilitySwitch::enabled() {
  GDBusConnection* connection = bus_->connection.get();
  if (connection == nullptr) return false;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection, launcher, launcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", statusInterface, enabledProperty), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  if (reply == nullptr) return false;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool on =
      g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return on;
}

void AccessibilitySwitch::enable() {
  GDBusConnection* connection = bus_->connection.get();
  if (connection == nullptr) return;
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection, launcher, launcherPath, "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", statusInterface, enabledProperty, g_variant_new_boolean(TRUE)),
      nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  if (reply != nullptr) g_variant_unref(reply);
}

} // namespace tallowmere
