#include "tests/linux/served_bus.h"

#include <atomic>
#include <future>
#include <thread>

namespace tallowmere::testing {

GDBusConnection* connectTo(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

bool ownName(GDBusConnection* connection, const char* name) {
  if (connection == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      5000, nullptr, nullptr);
  if (reply == nullptr) return false;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer == 1; // the primary owner
}

struct ServingThread::Loop {
  std::atomic<GMainLoop*> loop = nullptr;
  std::thread thread;
};

ServingThread::ServingThread(std::function<bool()> setUp, std::function<void()> tearDown)
    : loop_(std::make_unique<Loop>()) {
  std::promise<bool> started;
  auto ready = started.get_future();
  loop_->thread =
      std::thread([this, setUp = std::move(setUp), tearDown = std::move(tearDown), &started] {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        if (setUp()) {
          GMainLoop* loop = g_main_loop_new(context, FALSE);
          loop_->loop = loop;
          // Told from inside the running loop, so that a quit cannot come before it runs.
          GSource* running = g_idle_source_new();
          g_source_set_callback(
              running,
              [](gpointer promise) -> gboolean {
                static_cast<std::promise<bool>*>(promise)->set_value(true);
                return G_SOURCE_REMOVE;
              },
              &started, nullptr);
          g_source_attach(running, context);
          g_source_unref(running);
          g_main_loop_run(loop);
          g_main_loop_unref(loop);
        } else {
          started.set_value(false);
        }
        if (tearDown) tearDown();
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
      });
  // Bounded by the time-outs of the bus calls in setUp.
  ok_ = ready.get();
}

ServingThread::~ServingThread() {
  if (GMainLoop* loop = loop_->loop) g_main_loop_quit(loop);
  loop_->thread.join();
}

} // namespace tallowmere::testing
