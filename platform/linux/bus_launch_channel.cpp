#include "platform/linux/bus_launch_channel.h"

#include "platform/linux/glib_ptr.h"

#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>
#include <system_error>
#include <utility>

namespace tallowmere {
namespace {

constexpr std::array<std::pair<std::string_view, Request>, 7> methods{{
    {"Activate", Request::open},
    {"Undo", Request::undo},
    {"Reveal", Request::reveal},
    {"Pause", Request::pause},
    {"Resume", Request::resume},
    {"Quit", Request::quit},
    {"Status", Request::status},
}};

constexpr const char* introspection =
    "<node><interface name='io.github.tallowmere.Tallowmere'>"
    "<method name='Activate'><arg type='s' name='text' direction='out'/></method>"
    "<method name='Undo'><arg type='s' name='text' direction='out'/></method>"
    "<method name='Reveal'><arg type='s' name='text' direction='out'/></method>"
    "<method name='Pause'><arg type='s' name='text' direction='out'/></method>"
    "<method name='Resume'><arg type='s' name='text' direction='out'/></method>"
    "<method name='Quit'><arg type='s' name='text' direction='out'/></method>"
    "<method name='Status'><arg type='s' name='text' direction='out'/></method>"
    "</interface></node>";

constexpr const char* daemon = "org.freedesktop.DBus";
constexpr const char* daemonPath = "/org/freedesktop/DBus";
constexpr guint32 doNotQueue = 4;
constexpr guint32 primaryOwner = 1;
constexpr guint32 alreadyOwner = 4;

[[noreturn]] void fail(int code, const char* what, const GlibPtr<GError>& error) {
  throw std::system_error(code, std::generic_category(),
                          std::string(what) + (error ? std::string(": ") + error->message : ""));
}

// A call to answer exactly once: whoever drops it unanswered answers that nothing came.
class Invocation {
public:
  explicit Invocation(GDBusMethodInvocation* call) : call_(call) {}
  Invocation(const Invocation&) = delete;
  Invocation& operator=(const Invocation&) = delete;
  ~Invocation() {
    if (call_ != nullptr)
      g_dbus_method_invocation_return_dbus_error(call_, BusLaunchChannel::unansweredError,
                                                 "the request was not answered");
  }
  void answer(const Answer& answer) {
    GDBusMethodInvocation* const call = std::exchange(call_, nullptr);
    if (call == nullptr) return;
    // The bus carries UTF-8 only; a file's name need not be.
    const GlibPtr<gchar> text(
        g_utf8_make_valid(answer.text.c_str(), static_cast<gssize>(answer.text.size())));
    if (answer.refused) {
      g_dbus_method_invocation_return_dbus_error(call, BusLaunchChannel::refusedError, text.get());
    } else {
      g_dbus_method_invocation_return_value(call, g_variant_new("(s)", text.get()));
    }
  }

private:
  GDBusMethodInvocation* call_; // owned until answered
};

LaunchChannel::Reply replyTo(GDBusMethodInvocation* call) {
  return
      [held = std::make_shared<Invocation>(call)](const Answer& answer) { held->answer(answer); };
}

} // namespace

// Calls and the daemon's answers arrive on a context of the channel's own, owned by the main
// thread, whose wake-up descriptor the program's loop watches.
struct BusLaunchChannel::State {
  State(std::string busAddress, DescriptorWatch loopWatch, int timeout)
      : address(std::move(busAddress)), watch(std::move(loopWatch)), timeoutMs(timeout) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  const std::string address;
  const DescriptorWatch watch;
  const int timeoutMs;
  GlibPtr<GDBusConnection> connection;
  GlibPtr<GMainContext> context;
  const GlibPtr<GCancellable> cancellable{g_cancellable_new()};
  std::shared_ptr<void> watching;
  GDBusNodeInfo* node = nullptr;
  guint registration = 0;
  int pending = 0; // questions to the daemon whose callback has not run
  Handler handler;
  std::deque<std::pair<Request, Reply>> waiting; // came before there was a handler

  // Throws std::system_error when the bus cannot be reached.
  GDBusConnection* bus() {
    if (connection) return connection.get();
    GlibPtr<GError> error;
    std::string at = address;
    if (at.empty()) {
      const GlibPtr<gchar> found(
          g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, out(error)));
      if (!found) fail(ENOTCONN, "no session bus", error);
      at = found.get();
    }
    connection.reset(g_dbus_connection_new_for_address_sync(
        at.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, out(error)));
    if (!connection) fail(ECONNREFUSED, "the session bus cannot be reached", error);
    // A bus that goes away must not end the program.
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
    return connection.get();
  }

  void listen() {
    if (context) return;
    if (!watch) throw std::system_error(EINVAL, std::generic_category(), "watch");
    context.reset(g_main_context_new());
    g_main_context_acquire(context.get());
    // Owned by this thread, the context is woken whenever a call is queued on it.
    gint priority = 0;
    g_main_context_prepare(context.get(), &priority);
    GPollFD fds[4];
    gint timeout = 0;
    const gint count = g_main_context_query(context.get(), priority, &timeout, fds, 4);
    g_main_context_check(context.get(), priority, fds, std::min(count, 4));
    if (count >= 1) watching = watch(fds[0].fd, [this] { dispatch(); });
    if (!watching) throw std::system_error(EINVAL, std::generic_category(), "watch");
  }

  void dispatch() {
    while (g_main_context_iteration(context.get(), FALSE)) {
    }
  }

  void publish(GDBusConnection* on) {
    if (registration != 0) return;
    GlibPtr<GError> error;
    if (node == nullptr) node = g_dbus_node_info_new_for_xml(introspection, out(error));
    if (node == nullptr) fail(EINVAL, "introspection", error);
    static const GDBusInterfaceVTable vtable{called, nullptr, nullptr, {}};
    g_main_context_push_thread_default(context.get());
    registration = g_dbus_connection_register_object(on, objectPath, node->interfaces[0], &vtable,
                                                     this, nullptr, out(error));
    g_main_context_pop_thread_default(context.get());
    if (registration == 0) fail(EIO, "the object cannot be served", error);
  }

  // A call came, on the channel's context: served once the daemon vouched for its sender.
  static void called(GDBusConnection* on, const gchar* sender, const gchar*, const gchar*,
                     const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                     gpointer self) {
    auto* state = static_cast<State*>(self);
    const auto known = std::find_if(methods.begin(), methods.end(),
                                    [&](const auto& entry) { return entry.first == method; });
    if (known == methods.end() || sender == nullptr) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "not a request");
      return;
    }
    struct Asking {
      State* state;
      Request request;
      GDBusMethodInvocation* invocation;
    };
    ++state->pending;
    g_main_context_push_thread_default(state->context.get());
    g_dbus_connection_call(
        on, daemon, daemonPath, daemon, "GetConnectionUnixUser", g_variant_new("(s)", sender),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, state->timeoutMs, state->cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
          const std::unique_ptr<Asking> asking(static_cast<Asking*>(data));
          State& s = *asking->state;
          --s.pending;
          GlibPtr<GError> error;
          const GlibPtr<GVariant> reply(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(error)));
          if (g_cancellable_is_cancelled(s.cancellable.get())) {
            // The channel is going: the call hears that nothing came.
            const Invocation dropped(asking->invocation);
            return;
          }
          guint32 uid = 0;
          if (reply) g_variant_get(reply.get(), "(u)", &uid);
          if (!reply || uid != ::geteuid()) {
            g_dbus_method_invocation_return_dbus_error(
                asking->invocation, "org.freedesktop.DBus.Error.AccessDenied",
                "only the user who runs Tallowmere may ask it");
            return;
          }
          s.hand(asking->request, replyTo(asking->invocation));
        },
        new Asking{state, known->second, invocation});
    g_main_context_pop_thread_default(state->context.get());
  }

  void hand(Request request, Reply reply) {
    if (!handler) {
      waiting.emplace_back(request, std::move(reply));
      return;
    }
    const Handler copy = handler;
    copy(request, std::move(reply));
  }
};

BusLaunchChannel::BusLaunchChannel(std::string address, DescriptorWatch watch, int timeoutMs)
    : state_(std::make_unique<State>(std::move(address), std::move(watch), timeoutMs)) {}

BusLaunchChannel::~BusLaunchChannel() {
  State& s = *state_;
  s.watching.reset();
  if (s.context) {
    // Every callback runs once, the cancelled ones too, before the state goes.
    g_cancellable_cancel(s.cancellable.get());
    while (s.pending > 0)
      g_main_context_iteration(s.context.get(), TRUE);
  }
  s.waiting.clear();
  s.handler = nullptr;
  if (s.connection) {
    if (s.registration != 0)
      g_dbus_connection_unregister_object(s.connection.get(), s.registration);
    // The answers given so far leave before the connection, and the name with it, goes.
    g_dbus_connection_flush_sync(s.connection.get(), nullptr, nullptr);
    g_dbus_connection_close_sync(s.connection.get(), nullptr, nullptr);
  }
  if (s.node != nullptr) g_dbus_node_info_unref(s.node);
  if (s.context) g_main_context_release(s.context.get());
}

bool BusLaunchChannel::claim() {
  State& s = *state_;
  GDBusConnection* bus = s.bus();
  s.listen();
  // Served before the name is taken, so that no call finds the name without its object.
  s.publish(bus);
  GlibPtr<GError> error;
  const GlibPtr<GVariant> reply(g_dbus_connection_call_sync(
      bus, daemon, daemonPath, daemon, "RequestName", g_variant_new("(su)", busName, doNotQueue),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, s.timeoutMs, nullptr, out(error)));
  if (!reply) fail(EIO, "the name cannot be asked for", error);
  guint32 result = 0;
  g_variant_get(reply.get(), "(u)", &result);
  return result == primaryOwner || result == alreadyOwner;
}

void BusLaunchChannel::serve(Handler handler) {
  State& s = *state_;
  s.handler = std::move(handler);
  while (s.handler && !s.waiting.empty()) {
    auto [request, reply] = std::move(s.waiting.front());
    s.waiting.pop_front();
    const Handler copy = s.handler;
    copy(request, std::move(reply));
  }
}

std::optional<Answer> BusLaunchChannel::send(Request request) {
  State& s = *state_;
  GDBusConnection* bus = s.bus();
  const auto method = std::find_if(methods.begin(), methods.end(),
                                   [&](const auto& entry) { return entry.second == request; });
  const std::string name(method->first);
  GlibPtr<GError> error;
  const GlibPtr<GVariant> reply(g_dbus_connection_call_sync(
      bus, busName, objectPath, interfaceName, name.c_str(), nullptr, G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, s.timeoutMs, nullptr, out(error)));
  if (reply) {
    const gchar* text = nullptr;
    g_variant_get(reply.get(), "(&s)", &text);
    return Answer{.text = text};
  }
  if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
    return std::nullopt;
  const GlibPtr<gchar> remote(error ? g_dbus_error_get_remote_error(error.get()) : nullptr);
  if (remote && std::strcmp(remote.get(), refusedError) == 0) {
    g_dbus_error_strip_remote_error(error.get());
    return Answer{.refused = true, .text = error->message};
  }
  if (remote) g_dbus_error_strip_remote_error(error.get());
  const bool late = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
                    g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
                    g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT);
  throw std::system_error(late ? ETIMEDOUT : EIO, std::generic_category(),
                          error ? error->message : "no answer");
}

} // namespace tallowmere
