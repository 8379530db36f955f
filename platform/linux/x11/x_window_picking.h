#pragma once

#include "platform/linux/x11/x_connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallowmere {

// The top-level window under the point, as the X server knows it.
struct XWindow {
  xcb_window_t client = XCB_WINDOW_NONE;
  std::int32_t pid = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;
  std::string objectPath;                    // a GTK application window's path on the session bus
  std::string windowClass;                   // its WM_CLASS's class; clientWindows reads it
  bool desktop = false;                      // the window that draws the desktop's icons
  std::optional<std::pair<int, int>> margin; // left and top of _GTK_FRAME_EXTENTS
};

// The client window of the topmost window at the root window's pixel, a drag's icon windows
// skipped; one without a client when no window is there, none when the server does not answer.
std::optional<XWindow> windowAt(XConnection& server, int px, int py);

// Every client window that the window manager manages, mapped or not, the topmost first (as the
// window manager stacks them, else as the server does); empty when the server does not answer.
std::vector<XWindow> clientWindows(XConnection& server);

} // namespace tallowmere
