#include "platform/linux/desktop_settings.h"

#include "platform/linux/glib_ptr.h"
#include "platform/linux/session_bus.h"

namespace tallowmere {

bool desktopReducesMotion() {
  static constexpr const char* schema = "org.gnome.desktop.interface";
  static constexpr const char* key = "enable-animations";
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return false;
  // Asking GSettings for a schema or key it does not have aborts the process.
  const GlibPtr<GSettingsSchema> found(g_settings_schema_source_lookup(source, schema, TRUE));
  if (!found || !g_settings_schema_has_key(found.get(), key)) return false;
  holdSessionBusWithoutExitOnClose();
  const GlibPtr<GSettings> settings(g_settings_new(schema));
  return !g_settings_get_boolean(settings.get(), key);
}

} // namespace tallowmere
