#include "platform/linux/atspi_element_tree.h"

#include "platform/linux/atspi_roles.h"
#include "platform/linux/bus_connection.h"
#include "platform/linux/folder_location.h"
#include "platform/linux/x_connection.h"
#include "platform/linux/x_monitors.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <tuple>

// libatspi is not used: its calls share one process-wide time-out and one unguarded connection,
// while each request here needs its element's own time-out and may come from any thread.

namespace tallowmere {
namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* componentInterface = "org.a11y.atspi.Component";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* nullPath = "/org/a11y/atspi/null";
constexpr const char* registry = "org.a11y.atspi.Registry";
constexpr const char* fileManagerName = "org.freedesktop.FileManager1";

// AtspiStateType and AtspiRelationType values, fixed by the protocol.
constexpr unsigned showingState = 25;
constexpr unsigned editableState = 7;
constexpr unsigned visibleState = 30;
constexpr std::uint32_t labelledBy = 2;
constexpr std::uint32_t nodeChildOf = 7;
constexpr std::uint32_t screenCoordinates = 0;
constexpr std::uint32_t windowCoordinates = 1;

// Before the hit resolution sets its own; as long as an answer is still worth waiting for.
constexpr int defaultTimeoutMs = 2000;
constexpr int descentLimit = 48;
constexpr std::int32_t scanLimit = 64;
constexpr std::int32_t innerScanLimit = 8;
constexpr std::size_t scanCandidates = 3;
constexpr int ancestorLimit = 24;
constexpr int entrySearchBudget = 200;
constexpr std::uint32_t textRole = 61;
constexpr std::uint32_t entryRole = 79;
// How many editable texts one ancestor's search reads at most.
constexpr std::int32_t entryMatchLimit = 16;
constexpr int entrySearchDepth = 5;
constexpr int folderDepthLimit = 32;

struct Unref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, Unref>;

// An object on the accessibility bus.
struct Ref {
  std::string bus;
  std::string path;
  bool operator==(const Ref&) const = default;
  bool operator<(const Ref& other) const {
    return std::tie(bus, path) < std::tie(other.bus, other.path);
  }
};

std::optional<Ref> refFrom(GVariant* pair) {
  const gchar* bus = nullptr;
  const gchar* path = nullptr;
  g_variant_get(pair, "(&s&o)", &bus, &path);
  if (bus == nullptr || *bus == '\0' || path == nullptr || std::string_view(path) == nullPath)
    return std::nullopt;
  return Ref{bus, path};
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  // Hidden widgets report INT_MIN and unplaced ones -1.
  bool placed() const { return width > 0 && height > 0 && x != INT_MIN && y != INT_MIN; }
  bool contains(int px, int py) const {
    return placed() && px >= x && py >= y && px - x < width && py - y < height;
  }
};

// The top-level window under the point, as the X server knows it.
struct XWindow {
  xcb_window_t client = XCB_WINDOW_NONE;
  std::int32_t pid = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;
  std::string objectPath;                    // a GTK application window's path on the session bus
  bool desktop = false;                      // the window that draws the desktop's icons
  std::optional<std::pair<int, int>> margin; // left and top of _GTK_FRAME_EXTENTS
};

// What an element found at a point knows of its window.
struct Window {
  Ref frame;
  Ref hit;
  std::int32_t pid = 0;
  std::string objectPath;
  std::string title;
  bool desktop = false;
};

class AtspiElement final : public ElementObject {
public:
  AtspiElement(Ref ref, std::shared_ptr<const Window> window)
      : ref(std::move(ref)), window(std::move(window)) {}
  const Ref ref;
  const std::shared_ptr<const Window> window; // null for the system-wide element
  mutable std::atomic<int> timeoutMs{defaultTimeoutMs};
  // On the tree's clock; the elements found through this one inherit it.
  mutable std::atomic<double> deadline{HUGE_VAL};
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

Clock::time_point until(double deadline) {
  // Beyond a few years of uptime is no deadline at all, and would not fit the clock.
  if (!(deadline < 1e8)) return Clock::time_point::max();
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(deadline)));
}

const AtspiElement* cast(const Element& element) {
  return dynamic_cast<const AtspiElement*>(element.get());
}

} // namespace

struct AtspiElementTree::State {
  State(std::string display, std::string sessionAddress, double scale,
        std::function<std::optional<std::string>()> desktopFolder,
        std::function<std::optional<std::string>()> homeFolder)
      : display(std::move(display)), scale(scale), desktopFolder(std::move(desktopFolder)),
        homeFolder(std::move(homeFolder)), session(std::move(sessionAddress)) {}

  const std::string display;
  const double scale;
  const std::function<std::optional<std::string>()> desktopFolder;
  const std::function<std::optional<std::string>()> homeFolder;
  std::mutex mutex; // everything below, and every request
  BusConnection session;
  std::unique_ptr<BusConnection> accessibility;
  GDBusConnection* bus = nullptr; // accessibility's, for this request
  std::unique_ptr<XConnection> x;
  std::map<std::string, std::int32_t> pids;
  Clock::time_point deadline = Clock::time_point::max(); // of this request
  std::map<Ref, Ref> entries;                // a container, and the location entry found inside it
  unsigned addresses = 0;                    // accessibility buses looked up
  std::pair<unsigned, unsigned> known{0, 0}; // the bus that the two above are of

  GDBusConnection* sessionBus() { return session.get(); }

  XConnection* xServer() {
    if (x) return x.get();
    try {
      x = std::make_unique<XConnection>(display);
    } catch (const std::system_error&) {
      return nullptr;
    }
    return x.get();
  }

  // A new bus, or the same one started again, hands out the same unique names to other
  // processes.
  void forgetOtherBuses() {
    const auto current = std::pair{addresses, accessibility ? accessibility->made() : 0u};
    if (current == known) return;
    known = current;
    pids.clear();
    entries.clear();
  }

  // The accessibility bus, whose address the session's launcher gives, else the root window.
  GDBusConnection* accessibilityBus(int timeoutMs) {
    bus = accessibility ? accessibility->get() : nullptr;
    if (bus != nullptr) {
      forgetOtherBuses();
      return bus;
    }
    std::string address;
    if (GDBusConnection* s = sessionBus()) {
      if (const Variant reply = call(s, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                     "GetAddress", nullptr, "(s)", timeoutMs)) {
        const gchar* text = nullptr;
        g_variant_get(reply.get(), "(&s)", &text);
        address = text;
      }
    }
    if (address.empty()) {
      if (XConnection* server = xServer())
        address =
            server->bytes(server->root(), server->atom("AT_SPI_BUS"), XCB_ATOM_STRING).value_or("");
    }
    if (address.empty()) return nullptr;
    accessibility = std::make_unique<BusConnection>(address);
    ++addresses;
    bus = accessibility->get();
    forgetOtherBuses();
    return bus;
  }

  // --- Calls --------------------------------------------------------------------------------

  // The request's deadline set, for the requests of one element.
  void start(const AtspiElement& element) { deadline = until(element.deadline); }
  bool expired() const { return Clock::now() >= deadline; }
  // The call's time-out, cut to what the deadline leaves; 0 when nothing is left.
  int limited(int timeoutMs) const {
    if (deadline == Clock::time_point::max()) return std::max(1, timeoutMs);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<long long>(std::max(1, timeoutMs), left));
  }

  Variant call(GDBusConnection* connection, const std::string& destination, const std::string& path,
               const char* interface, const char* method, GVariant* parameters,
               const char* replyType, int timeoutMs) {
    const int t = limited(timeoutMs);
    if (connection == nullptr || t == 0) {
      if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
      return nullptr;
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, destination.c_str(), path.c_str(), interface, method, parameters,
        replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        t, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return Variant(reply);
  }

  Variant call(const Ref& ref, const char* interface, const char* method, GVariant* parameters,
               const char* replyType, int timeoutMs) {
    return call(bus, ref.bus, ref.path, interface, method, parameters, replyType, timeoutMs);
  }

  // A property's value, unwrapped from its variant.
  Variant property(const Ref& ref, const char* interface, const char* name, int timeoutMs) {
    const Variant reply = call(ref, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", interface, name), "(v)", timeoutMs);
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return Variant(value);
  }

  std::optional<std::string> roleName(const Ref& ref, int t) {
    const Variant reply = call(ref, accessibleInterface, "GetRole", nullptr, "(u)", t);
    if (!reply) return std::nullopt;
    guint32 role = 0;
    g_variant_get(reply.get(), "(u)", &role);
    return std::string(atspiRoleName(role));
  }

  std::string name(const Ref& ref, int t) {
    const Variant value = property(ref, accessibleInterface, "Name", t);
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) return {};
    return g_variant_get_string(value.get(), nullptr);
  }

  std::optional<Ref> parent(const Ref& ref, int t) {
    const Variant value = property(ref, accessibleInterface, "Parent", t);
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE("(so)"))) return std::nullopt;
    return refFrom(value.get());
  }

  std::vector<Ref> children(const Ref& ref, std::int32_t limit, int t) {
    std::vector<Ref> found;
    const Variant count = property(ref, accessibleInterface, "ChildCount", t);
    if (!count || !g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32)) return found;
    const std::int32_t n = std::min(g_variant_get_int32(count.get()), limit);
    for (std::int32_t i = 0; i < n && !expired(); ++i) {
      const Variant reply =
          call(ref, accessibleInterface, "GetChildAtIndex", g_variant_new("(i)", i), "((so))", t);
      if (!reply) continue;
      Variant child(g_variant_get_child_value(reply.get(), 0));
      if (auto r = refFrom(child.get())) found.push_back(std::move(*r));
    }
    return found;
  }

  std::uint64_t states(const Ref& ref, int t) {
    const Variant reply = call(ref, accessibleInterface, "GetState", nullptr, "(au)", t);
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

  static bool has(std::uint64_t states, unsigned state) { return (states >> state) & 1u; }

  std::optional<Box> extents(const Ref& ref, std::uint32_t coordinates, int t) {
    const Variant reply = call(ref, componentInterface, "GetExtents",
                               g_variant_new("(u)", coordinates), "((iiii))", t);
    if (!reply) return std::nullopt;
    Box box;
    g_variant_get(reply.get(), "((iiii))", &box.x, &box.y, &box.width, &box.height);
    return box;
  }

  std::optional<Ref> atPoint(const Ref& ref, int x, int y, std::uint32_t coordinates, int t) {
    const Variant reply = call(ref, componentInterface, "GetAccessibleAtPoint",
                               g_variant_new("(iiu)", x, y, coordinates), "((so))", t);
    if (!reply) return std::nullopt;
    Variant child(g_variant_get_child_value(reply.get(), 0));
    return refFrom(child.get());
  }

  std::optional<std::string> textRange(const Ref& ref, std::int32_t end, int t) {
    const Variant reply =
        call(ref, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, end), "(s)", t);
    if (!reply) return std::nullopt;
    const gchar* value = nullptr;
    g_variant_get(reply.get(), "(&s)", &value);
    return std::string(value);
  }

  std::optional<std::string> text(const Ref& ref, int t) {
    auto all = textRange(ref, -1, t);
    if (!all || !all->empty()) return all;
    // GTK 4 gives the text only by its length.
    const Variant count = property(ref, "org.a11y.atspi.Text", "CharacterCount", t);
    if (!count || !g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32) ||
        g_variant_get_int32(count.get()) <= 0)
      return all;
    return textRange(ref, g_variant_get_int32(count.get()), t);
  }

  std::optional<std::int32_t> integer(const Ref& ref, const char* interface, const char* method,
                                      GVariant* parameters, int t) {
    const Variant reply = call(ref, interface, method, parameters, "(i)", t);
    if (!reply) return std::nullopt;
    std::int32_t value = 0;
    g_variant_get(reply.get(), "(i)", &value);
    return value;
  }

  std::optional<Ref> cellAt(const Ref& table, std::int32_t row, std::int32_t column, int t) {
    const Variant reply = call(table, "org.a11y.atspi.Table", "GetAccessibleAt",
                               g_variant_new("(ii)", row, column), "((so))", t);
    if (!reply) return std::nullopt;
    Variant cell(g_variant_get_child_value(reply.get(), 0));
    return refFrom(cell.get());
  }

  std::vector<Ref> related(const Ref& ref, std::uint32_t relation, int t) {
    std::vector<Ref> targets;
    const Variant reply =
        call(ref, accessibleInterface, "GetRelationSet", nullptr, "(a(ua(so)))", t);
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

  // The bus daemon's word, which the process cannot forge.
  std::optional<std::int32_t> ownerPid(GDBusConnection* connection, const std::string& name,
                                       int t) {
    const Variant reply =
        call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), "(u)", t);
    if (!reply) return std::nullopt;
    guint32 pid = 0;
    g_variant_get(reply.get(), "(u)", &pid);
    return static_cast<std::int32_t>(pid);
  }

  std::optional<std::int32_t> busPid(const std::string& name, int t) {
    if (const auto known = pids.find(name); known != pids.end()) return known->second;
    const auto pid = ownerPid(bus, name, t);
    if (pid) pids.emplace(name, *pid);
    return pid;
  }

  // --- The X side ---------------------------------------------------------------------------

  bool hasType(XConnection& server, xcb_window_t window, const char* type) {
    const auto types = server.cardinals(window, server.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    return std::find(types.begin(), types.end(), server.atom(type)) != types.end();
  }

  bool isDragIcon(XConnection& server, xcb_window_t window) {
    return hasType(server, window, "_NET_WM_WINDOW_TYPE_DND");
  }

  // The client window inside a window manager's frame: the one with WM_STATE.
  xcb_window_t clientOf(XConnection& server, xcb_window_t window, int depth) {
    const xcb_atom_t state = server.atom("WM_STATE");
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        server.get(),
        xcb_get_property(server.get(), 0, window, state, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    if (reply && reply->type != XCB_ATOM_NONE) return window;
    if (depth == 0) return XCB_WINDOW_NONE;
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(server.get(), xcb_query_tree(server.get(), window), nullptr));
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
      if (const xcb_window_t found = clientOf(server, kids[i], depth - 1); found != XCB_WINDOW_NONE)
        return found;
    }
    return XCB_WINDOW_NONE;
  }

  // The client connection that owns the XDND selection while a drag is under way: its
  // override-redirect windows are then the drag's icons, whatever their type says.
  std::optional<std::uint32_t> dragSource(XConnection& server) {
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        server.get(), xcb_get_selection_owner(server.get(), server.atom("XdndSelection")),
        nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    return owner->owner & ~xcb_get_setup(server.get())->resource_id_mask;
  }

  std::optional<XWindow> windowAt(int px, int py) {
    XConnection* server = xServer();
    if (server == nullptr) return std::nullopt;
    xcb_connection_t* c = server->get();
    const auto source = dragSource(*server);
    const std::uint32_t clientBits = ~xcb_get_setup(c)->resource_id_mask;
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, server->root()), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* tops = xcb_query_tree_children(tree.get());
    // Children come bottom first.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
      const xcb_window_t top = tops[i];
      const XcbReply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr));
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
          attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
        continue;
      const XcbReply<xcb_get_geometry_reply_t> geometry(
          xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
      if (!geometry) continue;
      const int border = geometry->border_width;
      if (px < geometry->x || py < geometry->y ||
          px >= geometry->x + geometry->width + 2 * border ||
          py >= geometry->y + geometry->height + 2 * border)
        continue;
      if (isDragIcon(*server, top)) continue;
      if (attributes->override_redirect && source && (top & clientBits) == *source) continue;
      xcb_window_t client = clientOf(*server, top, 3);
      if (client == XCB_WINDOW_NONE) client = top;
      if (client != top && isDragIcon(*server, client)) continue;

      XWindow found;
      found.client = client;
      if (const auto pid = server->clientPid(client)) {
        found.pid = *pid;
      } else {
        const auto claimed =
            server->cardinals(client, server->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (!claimed.empty()) found.pid = static_cast<std::int32_t>(claimed.front());
      }
      const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
          c, xcb_translate_coordinates(c, client, server->root(), 0, 0), nullptr));
      const XcbReply<xcb_get_geometry_reply_t> size(
          xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
      if (origin) {
        found.x = origin->dst_x;
        found.y = origin->dst_y;
      }
      if (size) {
        found.width = size->width;
        found.height = size->height;
      }
      found.title = server->bytes(client, server->atom("_NET_WM_NAME"), server->atom("UTF8_STRING"))
                        .value_or("");
      if (const auto extents =
              server->cardinals(client, server->atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
          extents.size() == 4)
        found.margin = std::pair{static_cast<int>(extents[0]), static_cast<int>(extents[2])};
      found.desktop = hasType(*server, client, "_NET_WM_WINDOW_TYPE_DESKTOP");
      found.objectPath =
          server
              ->bytes(client, server->atom("_GTK_WINDOW_OBJECT_PATH"), server->atom("UTF8_STRING"))
              .value_or("");
      return found;
    }
    return XWindow{};
  }

  // --- The element at a point ---------------------------------------------------------------

  std::optional<Ref> application(std::int32_t pid, int t, bool& failed) {
    const auto apps = children(Ref{registry, rootPath}, 4096, t);
    if (apps.empty()) {
      failed = true;
      return std::nullopt;
    }
    for (const auto& app : apps) {
      if (busPid(app.bus, t) == pid) return Ref{app.bus, rootPath};
    }
    return std::nullopt;
  }

  // GTK 4 places its elements only in window coordinates.
  bool windowPlaced(const Ref& app, int t) {
    const Variant toolkit = property(app, "org.a11y.atspi.Application", "ToolkitName", t);
    const Variant version = property(app, "org.a11y.atspi.Application", "Version", t);
    if (!toolkit || !version || !g_variant_is_of_type(toolkit.get(), G_VARIANT_TYPE_STRING) ||
        !g_variant_is_of_type(version.get(), G_VARIANT_TYPE_STRING))
      return false;
    const std::string_view name = g_variant_get_string(toolkit.get(), nullptr);
    const std::string_view number = g_variant_get_string(version.get(), nullptr);
    return name == "GTK" && number.starts_with("4");
  }

  // The application's frame that stands for the X window: the one placed and sized as it is.
  std::optional<std::pair<Ref, Box>> frameOf(const Ref& app, const XWindow& window,
                                             std::uint32_t coordinates, int t) {
    std::optional<std::pair<Ref, Box>> best;
    long bestScore = LONG_MAX;
    for (const auto& frame : children(app, scanLimit, t)) {
      if (!has(states(frame, t), showingState)) continue;
      const auto box = extents(frame, coordinates, t);
      if (!box) continue;
      long score = std::labs(box->width - window.width) + std::labs(box->height - window.height);
      if (coordinates == screenCoordinates)
        score += std::labs(box->x - window.x) + std::labs(box->y - window.y);
      if (!window.title.empty() && name(frame, t) != window.title) score += 100000;
      if (score < bestScore) {
        bestScore = score;
        best = std::pair{frame, *box};
      }
    }
    return best;
  }

  // Shown on the screen: GTK 4 marks only its windows as showing, and their parts as visible.
  bool shown(const Ref& ref, bool windowPlaced, int t) {
    const std::uint64_t bits = states(ref, t);
    return has(bits, showingState) || (windowPlaced && has(bits, visibleState));
  }

  // The children, or children of an unplaced child, shown at the point; a few at most.
  std::vector<Ref> scan(const Ref& ref, int x, int y, std::uint32_t coordinates, bool windowPlaced,
                        int t) {
    std::vector<Ref> found;
    const auto take = [&](const Ref& candidate, const std::optional<Box>& box) {
      if (box && box->contains(x, y) && shown(candidate, windowPlaced, t))
        found.push_back(candidate);
      return found.size() == scanCandidates;
    };
    for (const auto& child : children(ref, scanLimit, t)) {
      if (expired()) break;
      // A page of a stack (GTK 4) has no place of its own; a notebook's (GTK 2 and 3) an
      // empty one.
      const auto box = extents(child, coordinates, t);
      if (box && box->placed()) {
        if (take(child, box)) break;
        continue;
      }
      for (const auto& inner : children(child, innerScanLimit, t))
        if (take(inner, extents(inner, coordinates, t))) return found;
    }
    return found;
  }

  struct Reached {
    Ref ref;
    int depth = 0;
  };

  // The deepest element that the toolkit's own hit test, or the scan where it stops, reaches.
  // A stack's hidden pages may keep their old places (GTK 4), so every candidate of a scan is
  // followed and the one that leads deepest wins.
  Reached descend(const Ref& from, int depth, int x, int y, std::uint32_t coordinates,
                  bool windowPlaced, std::set<std::string>& seen, int t) {
    if (depth >= descentLimit || expired()) return {from, depth};
    const auto next = atPoint(from, x, y, coordinates, t);
    if (next && next->bus == from.bus && !seen.contains(next->path)) {
      seen.insert(next->path);
      return descend(*next, depth + 1, x, y, coordinates, windowPlaced, seen, t);
    }
    Reached best{from, depth};
    for (const auto& candidate : scan(from, x, y, coordinates, windowPlaced, t)) {
      if (!seen.insert(candidate.path).second) continue;
      Reached reached = descend(candidate, depth + 1, x, y, coordinates, windowPlaced, seen, t);
      if (reached.depth > best.depth) best = std::move(reached);
    }
    return best;
  }

  // --- What a file view's items stand for ---------------------------------------------------

  // The name a cell shows: its own, else that of its first named part (icon and text).
  std::string cellName(const Ref& cell, int t) {
    std::string own = name(cell, t);
    if (!own.empty()) return own;
    for (const auto& part : children(cell, 4, t)) {
      own = name(part, t);
      if (!own.empty()) return own;
    }
    return {};
  }

  // The editable texts and entries inside ref, in the tree's order, through its Collection
  // interface; none when it has none or does not answer.
  std::optional<std::vector<Ref>> editableTexts(const Ref& ref, int t) {
    const auto bits = [](std::initializer_list<std::uint32_t> numbers, std::size_t words) {
      std::vector<std::int32_t> set(words, 0);
      for (const auto number : numbers)
        set[number / 32] |= static_cast<std::int32_t>(1u << (number % 32));
      return set;
    };
    const auto array = [](const std::vector<std::int32_t>& values) {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("ai"));
      for (const auto value : values)
        g_variant_builder_add(&builder, "i", value);
      return g_variant_builder_end(&builder);
    };
    constexpr std::int32_t matchAll = 1;
    constexpr std::int32_t matchAny = 2;
    constexpr std::uint32_t canonicalOrder = 1;
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    GVariantBuilder interfaces;
    g_variant_builder_init(&interfaces, G_VARIANT_TYPE("as"));
    GVariant* rule = g_variant_new("(@aii@a{ss}i@aii@asib)", array(bits({editableState}, 2)),
                                   matchAll, g_variant_builder_end(&attributes), matchAll,
                                   array(bits({textRole, entryRole}, 4)), matchAny,
                                   g_variant_builder_end(&interfaces), matchAll, FALSE);
    const Variant reply =
        call(ref, "org.a11y.atspi.Collection", "GetMatches",
             g_variant_new("(@(aiia{ss}iaiiasib)uib)", rule, canonicalOrder, entryMatchLimit, TRUE),
             "(a(so))", t);
    if (!reply) return std::nullopt;
    Variant list(g_variant_get_child_value(reply.get(), 0));
    std::vector<Ref> found;
    for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
      Variant pair(g_variant_get_child_value(list.get(), i));
      if (auto match = refFrom(pair.get())) found.push_back(std::move(*match));
    }
    return found;
  }

  // The location entry nearest to the element: searched in each ancestor, outside the branch
  // already searched, so that each pane of a split window finds its own.
  std::optional<Url> entryFolder(const Ref& from, int t) {
    const auto home = this->homeFolder ? this->homeFolder() : std::nullopt;
    const std::string_view homeFolder = home ? std::string_view(*home) : "";
    Ref below = from;
    int budget = entrySearchBudget;
    for (int up = 0; up < ancestorLimit && !expired(); ++up) {
      const auto above = parent(below, t);
      if (!above || above->path == rootPath) return std::nullopt;
      if (const auto cached = entries.find(*above); cached != entries.end()) {
        if (const auto shown = text(cached->second, t); shown && namesLocation(*shown))
          return folderFromLocation(*shown, homeFolder);
        entries.erase(cached);
      }
      // The toolkit finds the editable texts below an ancestor in one call, where a walk takes
      // hundreds (GTK 2 and 3 answer it; GTK 4 and others fall back to the walk).
      if (const auto matched = editableTexts(*above, t)) {
        for (const auto& ref : *matched) {
          if (const auto shown = text(ref, t); shown && namesLocation(*shown)) {
            entries[*above] = ref;
            return folderFromLocation(*shown, homeFolder);
          }
        }
        below = *above;
        continue;
      }
      std::deque<std::pair<Ref, int>> queue;
      for (auto& child : children(*above, scanLimit, t))
        if (child != below) queue.emplace_back(std::move(child), 1);
      while (!queue.empty() && budget > 0 && !expired()) {
        auto [ref, depth] = std::move(queue.front());
        queue.pop_front();
        --budget;
        const auto role = roleName(ref, t);
        if ((role == "text" || role == "entry") && has(states(ref, t), editableState)) {
          // The nearest location decides, when it is no local folder too ("trash:///"): a
          // farther one is another pane's.
          if (const auto shown = text(ref, t); shown && namesLocation(*shown)) {
            entries[*above] = ref;
            return folderFromLocation(*shown, homeFolder);
          }
          continue;
        }
        if (depth < entrySearchDepth)
          for (auto& child : children(ref, scanLimit, t))
            queue.emplace_back(std::move(child), depth + 1);
      }
      below = *above;
    }
    return std::nullopt;
  }

  // The folder that the window's file manager lists for it on the session bus.
  std::optional<Url> managerFolder(const Window& window, int t) {
    if (window.objectPath.empty()) return std::nullopt;
    GDBusConnection* s = sessionBus();
    // Only the window's own process may speak for it.
    if (ownerPid(s, fileManagerName, t) != window.pid) return std::nullopt;
    const Variant reply =
        call(s, fileManagerName, "/org/freedesktop/FileManager1", "org.freedesktop.DBus.Properties",
             "Get", g_variant_new("(ss)", fileManagerName, "OpenWindowsWithLocations"), "(v)", t);
    if (!reply) return std::nullopt;
    Variant value(g_variant_get_child_value(reply.get(), 0));
    Variant map(g_variant_get_variant(value.get()));
    if (!g_variant_is_of_type(map.get(), G_VARIANT_TYPE("a{sas}"))) return std::nullopt;
    GVariant* locations =
        g_variant_lookup_value(map.get(), window.objectPath.c_str(), G_VARIANT_TYPE_STRING_ARRAY);
    if (locations == nullptr) return std::nullopt;
    const Variant owned(locations);
    std::vector<std::string> listed;
    for (gsize i = 0; i < g_variant_n_children(locations); ++i) {
      const gchar* location = nullptr;
      g_variant_get_child(locations, i, "&s", &location);
      listed.emplace_back(location);
    }
    return shownFolder(listed, window.title);
  }

  // The file manager's own word first: it is two calls, where the search for an entry may
  // be a few hundred.
  std::optional<Url> paneFolder(const Ref& from, const Window& window, int t) {
    if (auto folder = managerFolder(window, t)) return folder;
    if (!window.desktop) return entryFolder(from, t);
    // The desktop's icons (Caja draws them) stand for the desktop folder's items.
    if (!desktopFolder) return std::nullopt;
    const auto path = desktopFolder();
    if (!path || !path->starts_with('/')) return std::nullopt;
    try {
      return Url::file(*path, true);
    } catch (const std::invalid_argument&) {
      return std::nullopt; // read from a file, it may hold a NUL, and then it names no folder
    }
  }

  std::optional<std::int32_t> columns(const Ref& table, int t) {
    const Variant count = property(table, "org.a11y.atspi.Table", "NColumns", t);
    if (!count || !g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32)) return std::nullopt;
    return g_variant_get_int32(count.get());
  }

  // A table of files: the sidebars beside one have a single column and no name; a GTK 4 grid
  // has no table interface at all.
  bool isFileTable(const Ref& table, int t) {
    const auto role = roleName(table, t);
    if (role != "table" && role != "tree table") return false;
    const auto count = columns(table, t);
    return !count || *count >= 2 || !name(table, t).empty();
  }

  // The name of an item's row in a GTK 4 column view: that of the widget the row is labelled
  // by, else of its first cell's content.
  std::string rowName(const Ref& row, int t) {
    for (const auto& label : related(row, labelledBy, t)) {
      std::string named = name(label, t);
      if (!named.empty()) return named;
    }
    const auto cells = children(row, 1, t);
    if (cells.empty()) return {};
    const auto content = children(cells.front(), 1, t);
    return content.empty() ? std::string() : name(content.front(), t);
  }

  std::optional<Url> inFolder(const Ref& view, const Window& window, std::string_view item, int t) {
    const auto folder = paneFolder(view, window, t);
    if (!folder) return std::nullopt;
    return itemLocation(*folder, item);
  }

  std::optional<Url> itemURL(const Ref& ref, const Window& window, int t) {
    const auto role = roleName(ref, t);
    if (role == "icon") {
      // An icon view: GTK 3 names its icons, GTK 2 gives their names as text.
      const auto view = parent(ref, t);
      if (!view || roleName(*view, t) != "layered pane") return std::nullopt;
      std::string item = name(ref, t);
      if (item.empty()) item = text(ref, t).value_or("");
      return inFolder(*view, window, item, t);
    }
    if (role == "table row") {
      const auto list = parent(ref, t);
      if (!list || roleName(*list, t) != "list") return std::nullopt;
      return inFolder(*list, window, rowName(ref, t), t);
    }
    if (role != "table cell") return std::nullopt;

    Ref cell = ref;
    auto table = parent(cell, t);
    bool inner = false;
    if (table && roleName(*table, t) == "table cell") {
      inner = true;
      cell = *table;
      table = parent(cell, t);
    }
    if (!table || !isFileTable(*table, t)) return std::nullopt;
    const auto index = integer(cell, accessibleInterface, "GetIndexInParent", nullptr, t);
    if (!index) return std::nullopt;
    const auto row =
        integer(*table, "org.a11y.atspi.Table", "GetRowAtIndex", g_variant_new("(i)", *index), t);
    if (!row) {
      // A GTK 4 grid: each item's cell holds one named after the item.
      if (!inner) return std::nullopt;
      return inFolder(*table, window, name(ref, t), t);
    }
    if (*row < 0) return std::nullopt;
    auto current = cellAt(*table, *row, 0, t);
    if (!current) return std::nullopt;

    // An item of an expanded folder is a node child of that folder's cell.
    std::deque<std::string> names{cellName(*current, t)};
    for (int depth = 0;; ++depth) {
      const auto up = related(*current, nodeChildOf, t);
      if (up.empty() || up.front() == *table) break;
      if (depth == folderDepthLimit) return std::nullopt;
      current = up.front();
      names.push_front(cellName(*current, t));
    }
    auto location = paneFolder(*table, window, t);
    for (const auto& each : names) {
      if (!location) break;
      location = itemLocation(*location, each);
    }
    return location;
  }
};

AtspiElementTree::AtspiElementTree(std::string display, std::string sessionBus, double scale,
                                   std::function<std::optional<std::string>()> desktopFolder,
                                   std::function<std::optional<std::string>()> homeFolder)
    : state_(std::make_unique<State>(std::move(display), std::move(sessionBus), scale,
                                     std::move(desktopFolder), std::move(homeFolder))) {}

AtspiElementTree::~AtspiElementTree() = default;

Element AtspiElementTree::systemWide() {
  return std::make_shared<AtspiElement>(Ref{registry, rootPath}, nullptr);
}

ElementAtPoint AtspiElementTree::elementAt(const Element& systemWide, float x, float y) {
  const AtspiElement* whole = cast(systemWide);
  if (whole == nullptr || whole->window || !std::isfinite(x) || !std::isfinite(y))
    return {cannotComplete, nullptr};
  const int t = whole->timeoutMs;
  const std::lock_guard lock(state_->mutex);
  state_->start(*whole);
  XConnection* server = state_->xServer();
  if (server == nullptr) return {cannotComplete, nullptr};
  const auto [rx, ry] =
      space(*server, state_->scale)
          .fromAccessibility({std::clamp(x, -1e6f, 1e6f), std::clamp(y, -1e6f, 1e6f)});
  const int px = static_cast<int>(std::floor(rx));
  const int py = static_cast<int>(std::floor(ry));
  const auto window = state_->windowAt(px, py);
  if (!window) return {cannotComplete, nullptr};
  if (window->client == XCB_WINDOW_NONE || window->pid == 0) return {};
  if (state_->accessibilityBus(t) == nullptr) return {cannotComplete, nullptr};

  bool failed = false;
  const auto app = state_->application(window->pid, t, failed);
  if (failed) return {cannotComplete, nullptr};
  if (!app) return {};
  const bool windowPlaced = state_->windowPlaced(*app, t);
  const std::uint32_t coordinates = windowPlaced ? windowCoordinates : screenCoordinates;
  const auto found = state_->frameOf(*app, *window, coordinates, t);
  if (!found) return {};
  const auto& [frame, box] = *found;
  int ax = px, ay = py;
  if (windowPlaced) {
    // The window's own coordinates start inside the border that the toolkit draws around it
    // (its shadow, or a solid border without a compositor).
    const auto [left, top] =
        window->margin.value_or(std::pair{std::max(0, (window->width - box.width) / 2),
                                          std::max(0, (window->height - box.height) / 2)});
    ax = px - window->x - left;
    ay = py - window->y - top;
  }
  std::set<std::string> seen{frame.path};
  Ref hit = state_->descend(frame, 0, ax, ay, coordinates, windowPlaced, seen, t).ref;

  auto context = std::make_shared<Window>(
      Window{frame, hit, window->pid, window->objectPath, window->title, window->desktop});
  auto element = std::make_shared<AtspiElement>(std::move(hit), context);
  element->deadline = whole->deadline.load();
  return {ElementAtPoint::success, std::move(element)};
}

std::optional<std::int32_t> AtspiElementTree::pid(const Element& element) {
  const AtspiElement* e = cast(element);
  if (e == nullptr || !e->window) return std::nullopt;
  const std::lock_guard lock(state_->mutex);
  state_->start(*e);
  if (state_->accessibilityBus(e->timeoutMs) == nullptr) return std::nullopt;
  return state_->busPid(e->ref.bus, e->timeoutMs);
}

std::optional<AttributeValue> AtspiElementTree::attribute(const Element& element,
                                                          const std::string& name) {
  const AtspiElement* e = cast(element);
  if (e == nullptr || !e->window) return std::nullopt;
  const int t = e->timeoutMs;
  const std::lock_guard lock(state_->mutex);
  State& s = *state_;
  s.start(*e);
  if (s.accessibilityBus(t) == nullptr) return std::nullopt;
  const auto make = [&](Ref ref) -> Element {
    auto made = std::make_shared<AtspiElement>(std::move(ref), e->window);
    made->deadline = e->deadline.load();
    return made;
  };

  if (name == "AXRole") {
    const auto role = s.roleName(e->ref, t);
    if (!role) return std::nullopt;
    return axRole(*role);
  }
  if (name == "AXParent") {
    auto up = s.parent(e->ref, t);
    if (!up) return std::nullopt;
    return make(std::move(*up));
  }
  if (name == "AXChildren") {
    std::vector<Element> list;
    for (auto& child : s.children(e->ref, scanLimit, t))
      list.push_back(make(std::move(child)));
    return list;
  }
  if (name == "AXWindow") return make(e->window->frame);
  if (name == "AXDocument") {
    if (e->ref != e->window->frame) return std::nullopt;
    auto folder = s.paneFolder(e->window->hit, *e->window, t);
    if (!folder) return std::nullopt;
    return *folder;
  }
  if (name == "AXURL") {
    auto url = s.itemURL(e->ref, *e->window, t);
    if (!url) return std::nullopt;
    return *url;
  }
  return std::nullopt;
}

double AtspiElementTree::clock() {
  return seconds(Clock::now());
}

void AtspiElementTree::setDeadline(const Element& element, double deadline) {
  if (const AtspiElement* e = cast(element)) e->deadline = deadline;
}

void AtspiElementTree::setTimeout(const Element& element, double seconds) {
  const AtspiElement* e = cast(element);
  if (e == nullptr || !std::isfinite(seconds) || seconds <= 0) return;
  e->timeoutMs = static_cast<int>(std::ceil(std::min(seconds, 3600.0) * 1000));
}

} // namespace tallowmere
