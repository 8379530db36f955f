#include "platform/linux/x11/x_window_picking.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tallowmere {
namespace {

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
      xcb_get_property(server.get(), 0, window, state, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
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
      server.get(), xcb_get_selection_owner(server.get(), server.atom("XdndSelection")), nullptr));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
  return owner->owner & ~xcb_get_setup(server.get())->resource_id_mask;
}

XWindow describe(XConnection& server, xcb_window_t client) {
  xcb_connection_t* c = server.get();
  XWindow found;
  found.client = client;
  if (const auto pid = server.clientPid(client)) {
    found.pid = *pid;
  } else {
    const auto claimed = server.cardinals(client, server.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!claimed.empty()) found.pid = static_cast<std::int32_t>(claimed.front());
  }
  const XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, client, server.root(), 0, 0), nullptr));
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
  found.title =
      server.bytes(client, server.atom("_NET_WM_NAME"), server.atom("UTF8_STRING")).value_or("");
  if (const auto extents =
          server.cardinals(client, server.atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
      extents.size() == 4)
    found.margin = std::pair{static_cast<int>(extents[0]), static_cast<int>(extents[2])};
  found.desktop = hasType(server, client, "_NET_WM_WINDOW_TYPE_DESKTOP");
  found.objectPath =
      server.bytes(client, server.atom("_GTK_WINDOW_OBJECT_PATH"), server.atom("UTF8_STRING"))
          .value_or("");
  return found;
}

} // namespace

std::optional<XWindow> windowAt(XConnection& server, int px, int py) {
  xcb_connection_t* c = server.get();
  const auto source = dragSource(server);
  const std::uint32_t clientBits = ~xcb_get_setup(c)->resource_id_mask;
  const XcbReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, server.root()), nullptr));
  if (!tree) return std::nullopt;
  const xcb_window_t* tops = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // Every window's requests go out at once, a round trip for all rather than two for each.
  std::vector<xcb_get_window_attributes_cookie_t> attributeCookies(static_cast<std::size_t>(count));
  std::vector<xcb_get_geometry_cookie_t> geometryCookies(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    attributeCookies[static_cast<std::size_t>(i)] = xcb_get_window_attributes(c, tops[i]);
    geometryCookies[static_cast<std::size_t>(i)] = xcb_get_geometry(c, tops[i]);
  }
  // The replies not waited for, once the window is found.
  const auto discardBelow = [&](int i) {
    for (int below = i - 1; below >= 0; --below) {
      xcb_discard_reply(c, attributeCookies[static_cast<std::size_t>(below)].sequence);
      xcb_discard_reply(c, geometryCookies[static_cast<std::size_t>(below)].sequence);
    }
  };
  // Children come bottom first.
  for (int i = count - 1; i >= 0; --i) {
    const xcb_window_t top = tops[i];
    const auto at = static_cast<std::size_t>(i);
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributeCookies[at], nullptr));
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, geometryCookies[at], nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
      continue;
    if (!geometry) continue;
    const int border = geometry->border_width;
    if (px < geometry->x || py < geometry->y || px >= geometry->x + geometry->width + 2 * border ||
        py >= geometry->y + geometry->height + 2 * border)
      continue;
    if (isDragIcon(server, top)) continue;
    if (attributes->override_redirect && source && (top & clientBits) == *source) continue;
    xcb_window_t client = clientOf(server, top, 3);
    if (client == XCB_WINDOW_NONE) client = top;
    if (client != top && isDragIcon(server, client)) continue;
    discardBelow(i);

    return describe(server, client);
  }
  return XWindow{};
}

std::vector<XWindow> clientWindows(XConnection& server) {
  xcb_connection_t* c = server.get();
  std::vector<xcb_window_t> clients;
  for (const auto window :
       server.cardinals(server.root(), server.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW))
    clients.push_back(window);
  if (clients.empty()) {
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, server.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* tops = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
      if (const xcb_window_t client = clientOf(server, tops[i], 3); client != XCB_WINDOW_NONE)
        clients.push_back(client);
  }
  // Both lists come bottom first.
  std::vector<XWindow> windows;
  for (auto client = clients.rbegin(); client != clients.rend(); ++client) {
    XWindow found = describe(server, *client);
    if (const auto names = server.bytes(*client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
      // "instance\0class\0"
      if (const std::size_t end = names->find('\0'); end != std::string::npos) {
        const std::string rest = names->substr(end + 1);
        found.windowClass = rest.substr(0, rest.find('\0'));
      }
    }
    windows.push_back(std::move(found));
  }
  return windows;
}

} // namespace tallowmere
