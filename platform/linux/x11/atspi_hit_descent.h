#pragma once

#include "platform/linux/x11/atspi_calls.h"
#include "platform/linux/x11/x_window_picking.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

// From an X window under a point to the accessible deepest under it, as the toolkits allow: the
// window's frame among its process's on the bus, then the toolkit's own hit test, with window
// coordinates for GTK 4 and a scan of the children's extents where a toolkit's chain stops.
namespace tallowmere::atspi {

// What stays true of a window between pauses over it, learnt once: each process's application
// on the bus, whether an application places its elements in window coordinates, and the frame
// that stands for an X window while it keeps its place, size and title. Forgotten with the bus;
// an application whose frame is no longer found is looked up again.
struct Learnt {
  struct Shape {
    xcb_window_t client = XCB_WINDOW_NONE;
    int x = 0, y = 0, width = 0, height = 0;
    std::string title;
    std::string bus;
    bool operator<(const Shape& other) const {
      return std::tie(client, x, y, width, height, title, bus) <
             std::tie(other.client, other.x, other.y, other.width, other.height, other.title,
                      other.bus);
    }
  };
  std::map<std::int32_t, Ref> applications; // by process
  std::map<std::string, bool> windowPlaced; // by bus name
  std::map<Shape, std::pair<Ref, Box>> frames;
  // The elements whose own hit test the last descent in a frame asked, from the frame down:
  // asked all at once the next time, and followed as far as they still lead.
  std::map<Ref, std::vector<Ref>> chains;
  void clear() {
    applications.clear();
    windowPlaced.clear();
    frames.clear();
    chains.clear();
  }
};

// The application of the process on the bus; none when it has none there. `failed` is set
// when the registry lists no application at all: then the bus did not answer.
std::optional<Ref> application(const Call& c, BusPids& pids, std::int32_t pid, bool& failed,
                               Learnt& learnt);

struct Descent {
  Ref frame; // the application's frame that stands for the X window
  Ref hit;   // the deepest element reached in it; the frame itself when none is
};

// Down from the application's frame of the window to the root window's pixel (px, py); none
// when no frame of the application is showing.
std::optional<Descent> descend(const Call& c, const Ref& application, const XWindow& window, int px,
                               int py, Learnt& learnt);

} // namespace tallowmere::atspi
