#pragma once

#include "platform/geometry.h"
#include "platform/panel_view.h"
#include "platform/panels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tallowmere {

// Pixels, row by row from the top, each 0xAARRGGBB with straight (not premultiplied) alpha.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Draws the view as its panel would show it, on the backdrop, with transparency outside the
// backdrop's rounded corners; the view's frame becomes (0, 0, size). One pixel per point.
// Needs a QtRuntime; throws std::logic_error without one.
Bitmap renderCard(PanelView& view, Size size, const Backdrop& backdrop);
// The same painting, by the code that paints a panel on screen, into an image kept from card
// to card on this thread, with no Bitmap made of it: what showing the card costs.
void paintCard(PanelView& view, Size size, const Backdrop& backdrop);

// Throw std::system_error when the file cannot be written or read as PNG.
void writePng(const Bitmap& bitmap, const std::string& path);
Bitmap readPng(const std::string& path);

} // namespace tallowmere
