#include "tests/wayland/cards_seen.h"

#include "cards/kit.h"
#include "tests/support/scoped_environment.h"
#include "tests/wayland/process.h"
#include "tests/x/x_session.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace tallowmere::testing {
namespace {

constexpr int cardWidth = static_cast<int>(panelWidth);
constexpr Color kitBlue = blue;
// The strip at the top of the drag source's window, drawn unlike the rest of it.
constexpr int sourceTitleHeight = 60;

std::string entry(const Compositor& compositor, const std::string& name) {
  for (const auto& each : compositor.environment())
    if (each.rfind(name + "=", 0) == 0) return each.substr(name.size() + 1);
  return {};
}

std::vector<ScreenRect> xCards(const Compositor& compositor) {
  const ScopedEnvironment display("DISPLAY", compositor.xDisplay());
  const std::string authority = entry(compositor, "XAUTHORITY");
  const ScopedEnvironment authorityFile("XAUTHORITY", authority.empty() ? std::nullopt
                                                                        : std::optional(authority));
  std::vector<ScreenRect> cards;
  for (const auto& window : shownWindows({"--class", "tallowmere"}))
    if (window.width == cardWidth && window.height >= rowHeight)
      cards.push_back({window.x, window.y, window.width, window.height});
  std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) { return a.x > b.x; });
  return cards;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// A binary PPM, as grim writes it.
Picture readPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Picture picture;
  std::string magic;
  int depth = 0;
  in >> magic >> picture.width >> picture.height >> depth;
  in.get();
  if (magic != "P6" || depth != 255 || picture.width <= 0 || picture.height <= 0) return {};
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()),
          static_cast<std::streamsize>(picture.rgb.size()));
  if (!in) return {};
  return picture;
}

// What grim shows of a wlroots compositor's screen, or KWin's own screenshot of it; empty
// where it cannot.
Picture screenshot(const Compositor& compositor, const std::string& folder) {
  const std::string shot = folder + "/screen.ppm";
  const std::vector<std::string> argv =
      compositor.kind() == CompositorKind::kwin
          ? std::vector<std::string>{TALLOWMERE_KWIN_SCREENSHOT, shot}
          : std::vector<std::string>{"grim", "-t", "ppm", shot};
  auto grim = Process::start(argv, compositor.environment(), folder + "/screenshot.log");
  if (!grim || !waitUntil([&] { return grim->ended(); }, 5000)) return {};
  return readPpm(shot);
}

std::vector<ScreenRect> screenshotCards(const Compositor& compositor, const std::string& folder) {
  const Picture picture = screenshot(compositor, folder);
  if (picture.rgb.empty()) return {};
  // The source's plain colour, at the bottom of the screen where no card reaches.
  const unsigned char* plain = picture.at(picture.width / 2, picture.height - 3);
  const auto differs = [&](int x, int y) {
    const unsigned char* p = picture.at(x, y);
    return std::abs(p[0] - plain[0]) + std::abs(p[1] - plain[1]) + std::abs(p[2] - plain[2]) > 24;
  };
  // The zone's strip at the very edge is left out.
  const int right = picture.width - 8;
  std::vector<int> marked(static_cast<std::size_t>(right), 0);
  for (int x = 0; x < right; ++x)
    for (int y = sourceTitleHeight; y < picture.height; ++y)
      marked[x] += differs(x, y) ? 1 : 0;
  // The longest run of columns with a card's height of marks in each: cards side by side,
  // each deeper one overlapping the one before by a few points.
  int bestStart = 0, bestEnd = 0;
  for (int x = 0; x < right;) {
    if (marked[x] < rowHeight) {
      ++x;
      continue;
    }
    int end = x;
    while (end < right && marked[end] >= rowHeight)
      ++end;
    if (end - x > bestEnd - bestStart) bestStart = x, bestEnd = end;
    x = end;
  }
  const int run = bestEnd - bestStart;
  if (run < cardWidth * 3 / 4) return {};
  const int count = std::max(1, static_cast<int>(std::lround(run / (cardWidth - 2.0))));
  std::vector<ScreenRect> cards;
  for (int i = 0; i < count; ++i) {
    ScreenRect card{bestEnd - cardWidth - i * (cardWidth - 2), 0, cardWidth, 0};
    const int column = card.centreX();
    int top = -1, bottom = -1;
    for (int y = sourceTitleHeight; y < picture.height; ++y)
      if (differs(column, y)) {
        if (top < 0) top = y;
        bottom = y;
      }
    if (top < 0) continue;
    card.y = top;
    card.height = bottom - top + 1;
    cards.push_back(card);
  }
  return cards;
}

} // namespace

std::optional<bool> rowHighlighted(const Compositor& compositor, const std::string& folder,
                                   const ScreenRect& card, int y) {
  if (compositor.kind() == CompositorKind::mutter) return std::nullopt;
  const Picture picture = screenshot(compositor, folder);
  if (picture.rgb.empty()) return std::nullopt;
  // Below the row's texts, right of the pointer's drag icon.
  const int line = std::min(picture.height - 1, y + 10);
  int blue = 0, all = 0;
  for (int x = card.x + 110; x < std::min(picture.width, card.x + 160); ++x, ++all) {
    const unsigned char* p = picture.at(x, line);
    const auto near = [](int value, double part) { return std::abs(value - part * 255) < 40; };
    blue +=
        near(p[0], kitBlue.red) && near(p[1], kitBlue.green) && near(p[2], kitBlue.blue) ? 1 : 0;
  }
  return all > 0 && blue * 2 >= all;
}

std::vector<ScreenRect> cardsSeen(const Compositor& compositor, const std::string& folder,
                                  bool xWindows) {
  if (xWindows) return xCards(compositor);
  return screenshotCards(compositor, folder);
}

} // namespace tallowmere::testing
