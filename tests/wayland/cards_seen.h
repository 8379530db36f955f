#pragma once

#include "tests/wayland/compositor.h"

#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  int centreX() const { return x + width / 2; }
};

// The program's cards on the screen, the one nearest the right edge first: its X11 windows of a
// card's width where its panels are XWayland's windows, else what a screenshot shows of them
// over the drag source's plain window, which fills the screen.
std::vector<ScreenRect> cardsSeen(const Compositor& compositor, const std::string& folder,
                                  bool xWindows);

// Whether a screenshot shows the card's row around y drawn as a row that takes the drop; none
// where the compositor offers no screenshot.
std::optional<bool> rowHighlighted(const Compositor& compositor, const std::string& folder,
                                   const ScreenRect& card, int y);

} // namespace tallowmere::testing
