#include "demo/frames.h"

#include "platform/qt/card_renderer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace tallowmere {
namespace {

constexpr double margin = 24;
constexpr std::uint32_t desktopColour = 0xFF2B3036;

std::uint32_t over(std::uint32_t top, std::uint32_t bottom) {
  const double alpha = (top >> 24) / 255.0;
  std::uint32_t out = 0xFF000000;
  for (const int shift : {16, 8, 0}) {
    const double a = (top >> shift) & 0xFF;
    const double b = (bottom >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(a * alpha + b * (1 - alpha) + 0.5) << shift;
  }
  return out;
}

} // namespace

Frames::Frames(World& world, std::string folder) : world_(world), folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
}

std::string Frames::signature() const {
  std::ostringstream out;
  const Cascade& cascade = world_.app->cascade();
  out << cascade.completed();
  if (showZone && world_.app->zone().shown()) {
    const Rect z = *world_.app->zone().frame();
    out << "|zone" << z.minX() << ',' << z.minY();
  }
  for (std::size_t i = 0; i < cascade.panels().size(); ++i) {
    const Rect f = cascade.panels()[i]->frame();
    const Destination& card = *cascade.views()[i];
    out << '|' << f.minX() << ',' << f.minY() << ',' << f.size.width << ',' << f.size.height << ':'
        << card.selected().value_or(-1) << card.active() << card.overCurrentFolder()
        << card.offset() << card.rows.size();
  }
  return out.str();
}

void Frames::capture() {
  const Cascade& cascade = world_.app->cascade();
  // Each panel drawn, with its view and whether it has the card's backdrop.
  struct Shown {
    Rect frame;
    PanelView* view;
    bool backdrop;
  };
  std::vector<Shown> shown;
  if (showZone && world_.app->zone().shown()) {
    for (const auto* panel : world_.panels.panels()) {
      if (panel == world_.app->zone().panel())
        shown.push_back({panel->frame(), panel->view().get(), false});
    }
  }
  for (std::size_t i = 0; i < cascade.panels().size(); ++i)
    shown.push_back({cascade.panels()[i]->frame(), cascade.views()[i].get(), true});
  if (shown.empty()) {
    last_.clear();
    return;
  }
  const std::string now = signature();
  if (now == last_) return;
  last_ = now;

  double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
  for (const auto& panel : shown) {
    const Rect f = panel.frame;
    left = std::min(left, f.minX());
    bottom = std::min(bottom, f.minY());
    right = std::max(right, f.maxX());
    top = std::max(top, f.maxY());
  }
  left -= margin;
  bottom -= margin;
  right += margin;
  top += margin;
  Bitmap frame;
  frame.width = static_cast<int>(right - left);
  frame.height = static_cast<int>(top - bottom);
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, desktopColour);
  for (const auto& panel : shown) {
    const Rect f = panel.frame;
    Bitmap card = renderCard(*panel.view, f.size, Backdrop{panel.backdrop ? 12.0 : 0.0});
    const int x0 = static_cast<int>(f.minX() - left);
    const int y0 = static_cast<int>(top - f.maxY()); // the screen's y grows upward
    for (int y = 0; y < card.height; ++y) {
      for (int x = 0; x < card.width; ++x) {
        const int fx = x0 + x;
        const int fy = y0 + y;
        if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
        auto& pixel = frame.pixels[static_cast<std::size_t>(fy) * frame.width + fx];
        pixel = over(card.at(x, y), pixel);
      }
    }
  }
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%03zu.png", ++count_);
  writePng(frame, folder_ + name);
}

} // namespace tallowmere
