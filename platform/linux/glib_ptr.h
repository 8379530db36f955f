#pragma once

#include <gio/gio.h>

#include <memory>

namespace tallowmere {

// How a GLib value of this type is given back; a type without one here cannot be held.
template <typename T> struct GlibRelease;

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <> struct GlibRelease<GCancellable> : GObjectRelease {};
template <> struct GlibRelease<GDBusConnection> : GObjectRelease {};
template <> struct GlibRelease<GFile> : GObjectRelease {};
template <> struct GlibRelease<GSettings> : GObjectRelease {};

template <> struct GlibRelease<GError> {
  void operator()(GError* error) const { g_error_free(error); }
};
template <> struct GlibRelease<GVariant> {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
template <> struct GlibRelease<gchar> {
  void operator()(gchar* text) const { g_free(text); }
};
template <> struct GlibRelease<GSettingsSchema> {
  void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
template <> struct GlibRelease<GMainContext> {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};

// One owned reference of a GLib value (or its own copy of a string), given back when it goes.
template <typename T> using GlibPtr = std::unique_ptr<T, GlibRelease<T>>;

// A GLib call's out-argument ("GError** error"): what the call leaves in it is owned by the
// holder once the call's full expression ends.
template <typename T> class GlibOut {
public:
  explicit GlibOut(GlibPtr<T>& holder) : holder_(holder) {}
  GlibOut(const GlibOut&) = delete;
  GlibOut& operator=(const GlibOut&) = delete;
  ~GlibOut() { holder_.reset(raw_); }
  operator T**() { return &raw_; }

private:
  GlibPtr<T>& holder_;
  T* raw_ = nullptr;
};

template <typename T> GlibOut<T> out(GlibPtr<T>& holder) {
  return GlibOut<T>(holder);
}

} // namespace tallowmere
