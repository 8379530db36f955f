#include "platform/linux/file_manager_calls.h"

#include "platform/linux/glib_ptr.h"
#include "platform/linux/session_bus.h"

namespace tallowmere {

bool openAddress(const std::string& address) {
  holdSessionBusWithoutExitOnClose(); // the launch may activate the handler through it
  GlibPtr<GError> error;
  return g_app_info_launch_default_for_uri(address.c_str(), nullptr, out(error));
}

bool showItems(const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  GlibPtr<GError> error;
  const GlibPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(error)));
  if (!bus) return false;
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  for (const auto& path : paths) {
    const GlibPtr<gchar> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (uri) g_variant_builder_add(&uris, "s", uri.get());
  }
  const GlibPtr<GVariant> reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, out(error)));
  return reply != nullptr;
}

std::optional<std::string> containingFolderAddress(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const GlibPtr<gchar> uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
  if (!uri) return std::nullopt;
  return std::string(uri.get());
}

} // namespace tallowmere
