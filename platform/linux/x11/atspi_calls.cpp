#include "platform/linux/x11/atspi_calls.h"

#include "platform/linux/atspi_roles.h"

#include <algorithm>
#include <atomic>

namespace tallowmere::atspi {
namespace {

constexpr const char* componentInterface = "org.a11y.atspi.Component";
constexpr const char* nullPath = "/org/a11y/atspi/null";

// The call's time-out, cut to what the deadline leaves; 0 when nothing is left.
int limited(const Call& c) {
  if (c.deadline == Clock::time_point::max()) return std::max(1, c.timeoutMs);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(std::max(1, c.timeoutMs), left));
}

std::optional<std::string> textRange(const Call& c, const Ref& ref, std::int32_t end) {
  const Variant reply =
      c.invoke(ref, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, end), "(s)");
  if (!reply) return std::nullopt;
  const gchar* value = nullptr;
  g_variant_get(reply.get(), "(&s)", &value);
  return std::string(value);
}

std::atomic<CallObserver> observer{nullptr};

} // namespace

void observeCalls(CallObserver told) {
  observer = told;
}

std::optional<Ref> refFrom(GVariant* pair) {
  const gchar* bus = nullptr;
  const gchar* path = nullptr;
  g_variant_get(pair, "(&s&o)", &bus, &path);
  if (bus == nullptr || *bus == '\0' || path == nullptr || std::string_view(path) == nullPath)
    return std::nullopt;
  return Ref{bus, path};
}

Clock::time_point until(double deadline) {
  // Beyond a few years of uptime is no deadline at all, and would not fit the clock.
  if (!(deadline < 1e8)) return Clock::time_point::max();
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(deadline)));
}

Variant Call::invoke(GDBusConnection* connection, const std::string& destination,
                     const std::string& path, const char* interface, const char* method,
                     GVariant* parameters, const char* replyType) const {
  const int t = limited(*this);
  if (connection == nullptr || t == 0) {
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return nullptr;
  }
  GError* error = nullptr;
  const CallObserver told = observer;
  const auto started = told != nullptr ? Clock::now() : Clock::time_point{};
  GVariant* reply = g_dbus_connection_call_sync(
      connection, destination.c_str(), path.c_str(), interface, method, parameters,
      replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
      t, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  if (told != nullptr)
    told(interface, method, std::chrono::duration<double>(Clock::now() - started).count());
  return Variant(reply);
}

Variant Call::invoke(const Ref& ref, const char* interface, const char* method,
                     GVariant* parameters, const char* replyType) const {
  return invoke(bus, ref.bus, ref.path, interface, method, parameters, replyType);
}

Variant property(const Call& c, const Ref& ref, const char* interface, const char* name) {
  const Variant reply = c.invoke(ref, "org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", interface, name), "(v)");
  if (!reply) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  return Variant(value);
}

std::optional<std::string> atspiRole(const Call& c, const Ref& ref) {
  const Variant reply = c.invoke(ref, accessibleInterface, "GetRole", nullptr, "(u)");
  if (!reply) return std::nullopt;
  guint32 role = 0;
  g_variant_get(reply.get(), "(u)", &role);
  return std::string(atspiRoleName(role));
}

std::string name(const Call& c, const Ref& ref) {
  const Variant value = property(c, ref, accessibleInterface, "Name");
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) return {};
  return g_variant_get_string(value.get(), nullptr);
}

std::optional<Ref> parent(const Call& c, const Ref& ref) {
  const Variant value = property(c, ref, accessibleInterface, "Parent");
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE("(so)"))) return std::nullopt;
  return refFrom(value.get());
}

std::vector<Ref> children(const Call& c, const Ref& ref, std::int32_t limit) {
  std::vector<Ref> found;
  const Variant count = property(c, ref, accessibleInterface, "ChildCount");
  if (!count || !g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32)) return found;
  const std::int32_t all = g_variant_get_int32(count.get());
  const std::int32_t n = std::min(all, limit);
  // All of them in one call, where there are not too many to take.
  if (all > 0 && all <= limit) {
    if (const Variant reply =
            c.invoke(ref, accessibleInterface, "GetChildren", nullptr, "(a(so))")) {
      Variant list(g_variant_get_child_value(reply.get(), 0));
      for (gsize i = 0; i < g_variant_n_children(list.get()) && found.size() < std::size_t(n);
           ++i) {
        Variant child(g_variant_get_child_value(list.get(), i));
        if (auto r = refFrom(child.get())) found.push_back(std::move(*r));
      }
      return found;
    }
  }
  for (std::int32_t i = 0; i < n && !c.expired(); ++i) {
    const Variant reply =
        c.invoke(ref, accessibleInterface, "GetChildAtIndex", g_variant_new("(i)", i), "((so))");
    if (!reply) continue;
    Variant child(g_variant_get_child_value(reply.get(), 0));
    if (auto r = refFrom(child.get())) found.push_back(std::move(*r));
  }
  return found;
}

std::uint64_t states(const Call& c, const Ref& ref) {
  const Variant reply = c.invoke(ref, accessibleInterface, "GetState", nullptr, "(au)");
  if (!reply) return 0;
  GVariantIter* words = nullptr;
  g_variant_get(reply.get(), "(au)", &words);
  std::uint64_t bits = 0;
  guint32 word = 0;
  for (int shift = 0; shift < 64 && g_variant_iter_next(words, "u", &word); shift += 32)
    bits |= static_cast<std::uint64_t>(word) << shift;
  g_variant_iter_free(words);
  return bits;
}

std::optional<Box> extents(const Call& c, const Ref& ref, std::uint32_t coordinates) {
  const Variant reply = c.invoke(ref, componentInterface, "GetExtents",
                                 g_variant_new("(u)", coordinates), "((iiii))");
  if (!reply) return std::nullopt;
  Box box;
  g_variant_get(reply.get(), "((iiii))", &box.x, &box.y, &box.width, &box.height);
  return box;
}

std::optional<Ref> atPoint(const Call& c, const Ref& ref, int x, int y, std::uint32_t coordinates) {
  const Variant reply = c.invoke(ref, componentInterface, "GetAccessibleAtPoint",
                                 g_variant_new("(iiu)", x, y, coordinates), "((so))");
  if (!reply) return std::nullopt;
  Variant child(g_variant_get_child_value(reply.get(), 0));
  return refFrom(child.get());
}

std::vector<std::optional<Ref>> atPoints(const Call& c, const std::vector<Ref>& refs, int x, int y,
                                         std::uint32_t coordinates) {
  std::vector<std::optional<Ref>> found(refs.size());
  const int t = limited(c);
  if (c.bus == nullptr || t == 0 || refs.empty()) return found;
  struct Pending {
    std::vector<std::optional<Ref>>* found;
    std::size_t index;
    int* left;
  };
  int left = static_cast<int>(refs.size());
  // The replies come to a context of this call's own, run only here, so that no other
  // thread's loop hears them.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  const CallObserver told = observer;
  const auto started = Clock::now();
  std::vector<Pending> pending(refs.size());
  for (std::size_t i = 0; i < refs.size(); ++i) {
    pending[i] = {&found, i, &left};
    g_dbus_connection_call(
        c.bus, refs[i].bus.c_str(), refs[i].path.c_str(), componentInterface,
        "GetAccessibleAtPoint", g_variant_new("(iiu)", x, y, coordinates), G_VARIANT_TYPE("((so))"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, t, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* each = static_cast<Pending*>(data);
          GError* error = nullptr;
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error != nullptr) g_error_free(error);
          if (reply != nullptr) {
            const Variant owned(reply);
            Variant child(g_variant_get_child_value(owned.get(), 0));
            (*each->found)[each->index] = refFrom(child.get());
          }
          --*each->left;
        },
        &pending[i]);
  }
  // Every call ends by its time-out at the latest, each callback then run here.
  while (left > 0)
    g_main_context_iteration(context, TRUE);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (told != nullptr) {
    const double each = std::chrono::duration<double>(Clock::now() - started).count() /
                        static_cast<double>(refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i)
      told(componentInterface, "GetAccessibleAtPoint (at once)", each);
  }
  return found;
}

std::optional<std::string> text(const Call& c, const Ref& ref) {
  auto all = textRange(c, ref, -1);
  if (!all || !all->empty()) return all;
  // GTK 4 gives the text only by its length.
  const Variant count = property(c, ref, "org.a11y.atspi.Text", "CharacterCount");
  if (!count || !g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32) ||
      g_variant_get_int32(count.get()) <= 0)
    return all;
  return textRange(c, ref, g_variant_get_int32(count.get()));
}

std::optional<std::int32_t> integer(const Call& c, const Ref& ref, const char* interface,
                                    const char* method, GVariant* parameters) {
  const Variant reply = c.invoke(ref, interface, method, parameters, "(i)");
  if (!reply) return std::nullopt;
  std::int32_t value = 0;
  g_variant_get(reply.get(), "(i)", &value);
  return value;
}

std::optional<Ref> cellAt(const Call& c, const Ref& table, std::int32_t row, std::int32_t column) {
  const Variant reply = c.invoke(table, "org.a11y.atspi.Table", "GetAccessibleAt",
                                 g_variant_new("(ii)", row, column), "((so))");
  if (!reply) return std::nullopt;
  Variant cell(g_variant_get_child_value(reply.get(), 0));
  return refFrom(cell.get());
}

std::vector<Ref> related(const Call& c, const Ref& ref, std::uint32_t relation) {
  std::vector<Ref> targets;
  const Variant reply =
      c.invoke(ref, accessibleInterface, "GetRelationSet", nullptr, "(a(ua(so)))");
  if (!reply) return targets;
  Variant set(g_variant_get_child_value(reply.get(), 0));
  for (gsize i = 0; i < g_variant_n_children(set.get()); ++i) {
    Variant entry(g_variant_get_child_value(set.get(), i));
    Variant type(g_variant_get_child_value(entry.get(), 0));
    if (g_variant_get_uint32(type.get()) != relation) continue;
    Variant list(g_variant_get_child_value(entry.get(), 1));
    for (gsize j = 0; j < g_variant_n_children(list.get()); ++j) {
      Variant target(g_variant_get_child_value(list.get(), j));
      if (auto r = refFrom(target.get())) targets.push_back(std::move(*r));
    }
  }
  return targets;
}

std::optional<std::int32_t> ownerPid(const Call& c, GDBusConnection* connection,
                                     const std::string& name) {
  const Variant reply =
      c.invoke(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), "(u)");
  if (!reply) return std::nullopt;
  guint32 pid = 0;
  g_variant_get(reply.get(), "(u)", &pid);
  return static_cast<std::int32_t>(pid);
}

std::optional<std::int32_t> busPid(const Call& c, BusPids& known, const std::string& name) {
  if (const auto found = known.find(name); found != known.end()) return found->second;
  const auto pid = ownerPid(c, c.bus, name);
  if (pid) known.emplace(name, *pid);
  return pid;
}

} // namespace tallowmere::atspi
