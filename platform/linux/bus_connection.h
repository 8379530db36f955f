#pragma once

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
  ~BusConnection();

  // Null while the bus cannot be reached.
  GDBusConnection* get();

private:
  std::string address_;
  GDBusConnection* connection_ = nullptr;
};

} // namespace tallowmere
