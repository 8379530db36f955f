#include "platform/linux/session_bus.h"

#include "platform/linux/glib_ptr.h"

#include <mutex>

namespace tallowmere {

void holdSessionBusWithoutExitOnClose() {
  static std::mutex mutex;
  // Never given back, not even at exit: GLib's own teardown comes after.
  static auto* const held = new GlibPtr<GDBusConnection>();
  const std::lock_guard lock(mutex);
  if (*held && !g_dbus_connection_is_closed(held->get())) return;
  GlibPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  *held = std::move(bus);
}

} // namespace tallowmere
