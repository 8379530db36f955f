#include "platform/linux/accessibility_switch.h"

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
  std::string address;
  GDBusConnection* connection = nullptr;

  ~Bus() {
    if (connection != nullptr) g_object_unref(connection);
  }

  // Connected again after the bus went away; null while it cannot be reached.
  GDBusConnection* get() {
    if (connection != nullptr && g_dbus_connection_is_closed(connection)) {
      g_object_unref(connection);
      connection = nullptr;
    }
    if (connection != nullptr) return connection;
    GError* error = nullptr;
    if (address.empty()) {
      connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    } else {
      connection = g_dbus_connection_new_for_address_sync(
          address.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
    }
    if (error != nullptr) g_error_free(error);
    if (connection != nullptr) g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
  }
};

AccessibilitySwitch::AccessibilitySwitch(std::string address)
    : bus_(std::make_unique<Bus>(Bus{std::move(address)})) {}

AccessibilitySwitch::~AccessibilitySwitch() = default;

bool AccessibilitySwitch::enabled() {
  GDBusConnection* connection = bus_->get();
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
  GDBusConnection* connection = bus_->get();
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
