#include "platform/linux/x11/x_monitors.h"

#include <xcb/randr.h>

namespace tallowmere {

std::vector<XMonitor> monitors(XConnection& x) {
  xcb_connection_t* c = x.get();
  std::vector<XMonitor> found;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
  if (extension != nullptr && extension->present) {
    const XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (version && (version->major_version > 1 ||
                    (version->major_version == 1 && version->minor_version >= 5))) {
      const XcbReply<xcb_randr_get_monitors_reply_t> reply(
          xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
      if (reply) {
        for (auto each = xcb_randr_get_monitors_monitors_iterator(reply.get()); each.rem;
             xcb_randr_monitor_info_next(&each)) {
          const xcb_randr_monitor_info_t* info = each.data;
          if (info->width == 0 || info->height == 0) continue;
          const XMonitor monitor{info->x, info->y, info->width, info->height};
          if (info->primary) {
            found.insert(found.begin(), monitor);
          } else {
            found.push_back(monitor);
          }
        }
      }
    }
  }
  if (found.empty()) {
    const XcbReply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, x.root()), nullptr));
    if (root) found.push_back({0, 0, root->width, root->height});
  }
  return found;
}

XSpace space(XConnection& x, double scale) {
  const auto all = monitors(x);
  return {all.empty() ? XMonitor{} : all.front(), scale > 0 ? scale : 1};
}

} // namespace tallowmere
