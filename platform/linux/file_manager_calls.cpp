#include "platform/linux/file_manager_calls.h"

#include "platform/linux/glib_ptr.h"
#include "platform/linux/session_bus.h"

#include <algorithm>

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

std::vector<std::string> openWindowLocations() {
  GlibPtr<GError> error;
  const GlibPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(error)));
  if (!bus) return {};
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  const GlibPtr<GVariant> reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.freedesktop.FileManager1", "OpenWindowsWithLocations"),
      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, out(error)));
  if (!reply) return {};
  GVariant* boxed = nullptr;
  g_variant_get(reply.get(), "(v)", &boxed);
  const GlibPtr<GVariant> windows(boxed);
  if (!windows || !g_variant_is_of_type(windows.get(), G_VARIANT_TYPE("a{sas}"))) return {};
  std::vector<std::string> folders;
  GVariantIter iter;
  g_variant_iter_init(&iter, windows.get());
  const gchar* window = nullptr;
  GVariantIter* locations = nullptr;
  while (g_variant_iter_next(&iter, "{&sas}", &window, &locations)) {
    const gchar* uri = nullptr;
    while (g_variant_iter_next(locations, "&s", &uri)) {
      const GlibPtr<gchar> path(g_filename_from_uri(uri, nullptr, nullptr));
      if (!path) continue;
      const std::string folder(path.get());
      if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
    }
    g_variant_iter_free(locations);
  }
  return folders;
}

std::optional<std::string> containingFolderAddress(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const GlibPtr<gchar> uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
  if (!uri) return std::nullopt;
  return std::string(uri.get());
}

} // namespace tallowmere
