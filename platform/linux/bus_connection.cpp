#include "platform/linux/bus_connection.h"

namespace tallowmere {

BusConnection::~BusConnection() {
  if (connection_ != nullptr) g_object_unref(connection_);
}

GDBusConnection* BusConnection::get() {
  if (connection_ != nullptr && g_dbus_connection_is_closed(connection_)) {
    g_object_unref(connection_);
    connection_ = nullptr;
  }
  if (connection_ != nullptr) return connection_;
  GError* error = nullptr;
  if (address_.empty()) {
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  } else {
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
  }
  if (error != nullptr) g_error_free(error);
  if (connection_ == nullptr) return nullptr;
  ++made_;
  // A bus that goes away must not end the program.
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  return connection_;
}

} // namespace tallowmere
