#include "platform/linux/x11/accessibility_switch.h"

#include "platform/linux/glib_ptr.h"
#include "platform/linux/x11/bus_connection.h"

#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tallowmere {
namespace {

constexpr const char* launcher = "org.a11y.Bus";
constexpr const char* launcherPath = "/org/a11y/bus";
constexpr const char* statusInterface = "org.a11y.Status";
constexpr const char* enabledProperty = "IsEnabled";
// An absent launcher's question stays open this long; the next waits for it.
constexpr int timeoutMs = 500;

} // namespace

// Replies arrive on a context of the switch's own, owned by the main thread, whose wake-up
// descriptor the program's loop watches.
struct AccessibilitySwitch::State {
  explicit State(std::string address) : connection(std::move(address)) {
    g_main_context_acquire(context.get());
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { g_main_context_release(context.get()); }

  BusConnection connection;
  const GlibPtr<GCancellable> cancellable{g_cancellable_new()};
  const GlibPtr<GMainContext> context{g_main_context_new()};
  std::shared_ptr<void> watching;
  std::function<void(bool)> changed;
  bool on = false;
  bool known = false; // an answer came, or the question failed
  bool asking = false;
  int pending = 0; // calls whose callback has not run

  // The reply's callback runs on the context, from the loop's watch.
  template <typename Callback>
  void send(const char* method, GVariant* parameters, const GVariantType* replyType,
            Callback callback) {
    GDBusConnection* bus = connection.get();
    if (bus == nullptr) {
      const GlibPtr<GVariant> unsent(g_variant_ref_sink(parameters));
      return;
    }
    ++pending;
    g_main_context_push_thread_default(context.get());
    g_dbus_connection_call(bus, launcher, launcherPath, "org.freedesktop.DBus.Properties", method,
                           parameters, replyType, G_DBUS_CALL_FLAGS_NONE, timeoutMs,
                           cancellable.get(), callback, this);
    g_main_context_pop_thread_default(context.get());
  }

  static GlibPtr<GVariant> finished(GObject* source, GAsyncResult* result, gpointer self) {
    auto* state = static_cast<State*>(self);
    --state->pending;
    GlibPtr<GError> error;
    return GlibPtr<GVariant>(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
  }

  void ask() {
    if (asking) return;
    asking = true;
    send("Get", g_variant_new("(ss)", statusInterface, enabledProperty), G_VARIANT_TYPE("(v)"),
         [](GObject* source, GAsyncResult* result, gpointer self) {
           auto* state = static_cast<State*>(self);
           const GlibPtr<GVariant> reply = finished(source, result, self);
           if (g_cancellable_is_cancelled(state->cancellable.get())) return;
           state->asking = false;
           bool now = false;
           if (reply) {
             GVariant* inside = nullptr;
             g_variant_get(reply.get(), "(v)", &inside);
             const GlibPtr<GVariant> value(inside);
             now = g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) &&
                   g_variant_get_boolean(value.get());
           }
           state->answered(now);
         });
  }

  void answered(bool now) {
    const bool first = !known;
    known = true;
    if (now == on && !first) return;
    on = now;
    if (const auto copy = changed) copy(now);
  }

  void enable() {
    send("Set",
         g_variant_new("(ssv)", statusInterface, enabledProperty, g_variant_new_boolean(TRUE)),
         nullptr, [](GObject* source, GAsyncResult* result, gpointer self) {
           auto* state = static_cast<State*>(self);
           finished(source, result, self);
           if (g_cancellable_is_cancelled(state->cancellable.get())) return;
           // A question asked before the switch was set may answer with the old value.
           state->asking = false;
           state->ask();
         });
  }

  void dispatch() {
    while (g_main_context_iteration(context.get(), FALSE)) {
    }
  }
};

AccessibilitySwitch::AccessibilitySwitch(std::string address, const DescriptorWatch& watch)
    : state_(std::make_shared<State>(std::move(address))) {
  State& s = *state_;
  // Owned by this thread, the context is woken whenever a reply is queued on it.
  gint priority = 0;
  g_main_context_prepare(s.context.get(), &priority);
  GPollFD fds[4];
  gint timeout = 0;
  const gint count = g_main_context_query(s.context.get(), priority, &timeout, fds, 4);
  g_main_context_check(s.context.get(), priority, fds, std::min(count, 4));
  if (count < 1 || !watch) throw std::system_error(EINVAL, std::generic_category(), "watch");
  // The watch ends with the state, before the context it reads.
  s.watching = watch(fds[0].fd, [state = state_.get()] { state->dispatch(); });
  if (!s.watching) throw std::system_error(EINVAL, std::generic_category(), "watch");
}

AccessibilitySwitch::~AccessibilitySwitch() {
  State& s = *state_;
  s.watching.reset();
  // Every callback runs once, the cancelled ones too, before the state goes.
  g_cancellable_cancel(s.cancellable.get());
  while (s.pending > 0)
    g_main_context_iteration(s.context.get(), TRUE);
}

bool AccessibilitySwitch::enabled() {
  state_->ask();
  return state_->on;
}

bool AccessibilitySwitch::known() const {
  return state_->known;
}

void AccessibilitySwitch::enable() {
  state_->enable();
}

void AccessibilitySwitch::onChange(std::function<void(bool)> changed) {
  state_->changed = std::move(changed);
}

} // namespace tallowmere
