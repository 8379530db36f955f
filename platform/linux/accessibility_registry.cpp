#include "platform/linux/accessibility_registry.h"

#include "platform/linux/glib_ptr.h"

#include <algorithm>

namespace tallowmere {
namespace {

constexpr int timeoutMs = 1000;
// More than any session runs.
constexpr std::int32_t maxApplications = 4096;

GlibPtr<GDBusConnection> connect(const std::string& address, bool messageBus) {
  GlibPtr<GError> error;
  GlibPtr<GDBusConnection> connection;
  if (address.empty()) {
    connection.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(error)));
  } else {
    const auto flags = static_cast<GDBusConnectionFlags>(
        G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
        (messageBus ? G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION : 0));
    connection.reset(g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr,
                                                            nullptr, out(error)));
  }
  // The session's shared connection must not end the program when the bus goes.
  if (connection) g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  return connection;
}

GlibPtr<GVariant> call(GDBusConnection* bus, const char* destination, const char* path,
                       const char* interface, const char* method, GVariant* parameters,
                       const char* replyType) {
  GlibPtr<GError> error;
  return GlibPtr<GVariant>(g_dbus_connection_call_sync(
      bus, destination, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, timeoutMs, nullptr, out(error)));
}

} // namespace

std::optional<std::set<std::int32_t>> accessibilityApplications(const std::string& sessionAddress) {
  const auto session = connect(sessionAddress, true);
  if (!session) return std::nullopt;
  const auto address = call(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                            "GetAddress", nullptr, "(s)");
  if (!address) return std::nullopt;
  const gchar* text = nullptr;
  g_variant_get(address.get(), "(&s)", &text);
  if (text == nullptr || *text == '\0') return std::nullopt;
  const auto bus = connect(text, true);
  if (!bus) return std::nullopt;

  // Child by child, as the element tree reads children too: every registry answers these.
  constexpr const char* root = "/org/a11y/atspi/accessible/root";
  constexpr const char* registry = "org.a11y.atspi.Registry";
  constexpr const char* accessible = "org.a11y.atspi.Accessible";
  const auto count = call(bus.get(), registry, root, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", accessible, "ChildCount"), "(v)");
  if (!count) return std::nullopt;
  GVariant* inside = nullptr;
  g_variant_get(count.get(), "(v)", &inside);
  const GlibPtr<GVariant> value(inside);
  if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_INT32)) return std::nullopt;
  const std::int32_t children = std::min(g_variant_get_int32(value.get()), maxApplications);
  std::set<std::int32_t> pids;
  for (std::int32_t i = 0; i < children; ++i) {
    const auto child = call(bus.get(), registry, root, accessible, "GetChildAtIndex",
                            g_variant_new("(i)", i), "((so))");
    if (!child) continue;
    const gchar* name = nullptr;
    const gchar* path = nullptr;
    g_variant_get(child.get(), "((&s&o))", &name, &path);
    const auto owner =
        call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)");
    if (!owner) continue;
    guint32 pid = 0;
    g_variant_get(owner.get(), "(u)", &pid);
    pids.insert(static_cast<std::int32_t>(pid));
  }
  return pids;
}

} // namespace tallowmere
