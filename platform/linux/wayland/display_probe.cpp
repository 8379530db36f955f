#include "platform/linux/wayland/display_route.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tallowmere {
namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void announced(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  auto& offer = *static_cast<SessionOffer*>(data);
  const std::string_view name(interface);
  if (name == "zwlr_layer_shell_v1") offer.layerShell = true;
  if (name == "wl_data_device_manager") offer.dataDevices = true;
  if (name == "wl_shm") offer.sharedMemory = true;
  if (name == "wl_seat") offer.seat = true;
}

void removed(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registryListener{announced, removed};

void readRegistry(SessionOffer& offer) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &offer);
  offer.waylandConnects = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
}

bool xReachable() {
  if (!set("DISPLAY")) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reached;
}

} // namespace

SessionOffer probeSession() {
  SessionOffer offer;
  const char* type = std::getenv("XDG_SESSION_TYPE");
  offer.waylandSession =
      set("WAYLAND_DISPLAY") || (type != nullptr && std::strcmp(type, "wayland") == 0);
  if (!offer.waylandSession) return offer;
  readRegistry(offer);
  offer.xwayland = xReachable();
  return offer;
}

} // namespace tallowmere
