#pragma once

#include "platform/linux/glib_ptr.h"

#include <gio/gio.h>

#include <string>

namespace tallowmere {

// A connection to a message bus, made when first asked for and again after the bus went away.
class BusConnection {
public:
  // The bus at this D-Bus address; the session bus when it is empty.
  explicit BusConnection(std::string address = {}) : address_(std::move(address)) {}
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  // Null while the bus cannot be reached.
  GDBusConnection* get();
  // How many connections have been made: a new one may meet other peers under old names.
  unsigned made() const { return made_; }

private:
  std::string address_;
  GlibPtr<GDBusConnection> connection_;
  unsigned made_ = 0;
};

} // namespace tallowmere
