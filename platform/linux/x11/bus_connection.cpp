#include "platform/linux/x11/bus_connection.h"

namespace tallowmere {

GDBusConnection* BusConnection::get() {
  if (connection_ && g_dbus_connection_is_closed(connection_.get())) connection_.reset();
  if (connection_) return connection_.get();
  GlibPtr<GError> error;
  if (address_.empty()) {
    connection_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(error)));
  } else {
    connection_.reset(g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, out(error)));
  }
  if (!connection_) return nullptr;
  ++made_;
  // A bus that goes away must not end the program.
  g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
  return connection_.get();
}

} // namespace tallowmere
