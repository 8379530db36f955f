#include "app/app.h"
#include "app/stop_timer.h"

#include "cards/kit.h"
#include "filing/filing.h"

#include <algorithm>
#include <cmath>

namespace tallowmere {
namespace {

constexpr double anchorWidth = 46;
constexpr double anchorHeight = 48;
constexpr double deeperGap = 2;
constexpr double deeperLift = 4;
constexpr double screenMargin = 4;
constexpr double unlistedHeight = 35;
constexpr double widestFileCard = 222;
constexpr std::size_t fileRows = 7;
constexpr double watcherPeriod = 0.1;
constexpr double tolerance = 45;
constexpr double drift = 60;
constexpr double dwellTime = 0.18;
constexpr double leaveDelay = 0.42;
constexpr double releaseDelay = 0.3;

bool samePath(const std::optional<Url>& a, const std::optional<Url>& b) {
  return a && b && a->path() == b->path();
}

} // namespace

std::shared_ptr<Timer> App::later(double seconds, std::function<void()> action) {
  return platform_.loop.after(seconds, TimerMode::common, std::move(action));
}

void App::probeOpen(const Url& folder, Point at) {
  if (busy || !views.empty()) return;
  for (const auto& screen : platform_.desktop.screens()) {
    if (!screen.frame.contains(at)) continue;
    finderRoot = folder;
    treeScreen = screen.visibleFrame;
    leftward = at.x > treeScreen.midX();
    show(folder, {{at.x - anchorWidth / 2, at.y - anchorHeight / 2}, {anchorWidth, anchorHeight}});
    stopTimer(watcher);
    watcher =
        platform_.loop.every(watcherPeriod, TimerMode::standard, [weak = weak_from_this(), at] {
          if (const auto self = weak.lock()) self->tickWatcher(at);
        });
    return;
  }
}

void App::tickWatcher(Point opening) {
  const Point m = platform_.desktop.pointer();
  if ((platform_.desktop.pressedButtons() & Desktop::leftButton) != 0) {
    for (const auto& panel : panels) {
      if (panel->frame().insetBy(-tolerance, -tolerance).contains(m)) return;
    }
    if (distance(m, opening) > drift) closeTree();
    return;
  }
  stopTimer(watcher);
  dismiss = later(releaseDelay, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->closeTree();
  });
}

void App::show(const Url& folder, const Rect& beside) {
  const std::size_t depth = views.size();
  if (treeScreen.minX() > beside.minX() - panelWidth) {
    leftward = false;
  } else if (beside.maxX() + panelWidth > treeScreen.maxX()) {
    leftward = true;
  }
  const double gap = depth > 0 ? deeperGap : 0;
  const double baseX = leftward ? beside.minX() - gap : beside.maxX() + gap;
  const double width = panelWidth;
  const double x = leftward ? baseX - width : baseX;
  if (x < treeScreen.minX() || x + width > treeScreen.maxX()) return;

  auto card = std::make_shared<Destination>(owner(), platform_.loop);
  card->folder = folder;
  card->depth = static_cast<int>(depth);
  const double rows = std::trunc((treeScreen.size.height - 48 - rowHeight) / rowHeight);
  card->page = static_cast<int>(std::clamp(rows, 2.0, 14.0));

  const double top = depth > 0 ? beside.maxY() + deeperLift : beside.maxY();
  const double y =
      std::max(treeScreen.minY() + screenMargin,
               std::min(top - unlistedHeight, treeScreen.maxY() - unlistedHeight - screenMargin));
  auto panel = makeFloatingCard(platform_.panels, card, {{x, y}, {width, unlistedHeight}});
  panel->orderOut();
  panels.push_back(std::move(panel));
  views.push_back(card);
  if (!finderRoot) {
    closeTree();
    return;
  }

  const Placement placement{leftward, baseX, x, width, top};
  auto& loop = platform_.loop;
  auto& fs = platform_.fs;
  loop.global().async([&loop, &fs, folder, root = *finderRoot, depth,
                       weakCard = std::weak_ptr(card), weak = weak_from_this(), placement] {
    std::optional<Listing> listing;
    try {
      listing = Listing::read(fs, Filing::checked(fs, folder, root));
    } catch (const std::exception&) {
    }
    loop.post([weak, weakCard, depth, listing = std::move(listing), placement] {
      const auto self = weak.lock();
      const auto card = weakCard.lock();
      if (self && card) self->listed(depth, card, listing, placement);
    });
  });
}

void App::listed(std::size_t depth, const std::shared_ptr<Destination>& card,
                 const std::optional<Listing>& listing, const Placement& placement) {
  if (depth >= views.size() || views[depth] != card) return;
  double x = placement.x;
  double width = placement.width;
  std::vector<Row> rows;
  if (!listing) {
    note("Folder access failed");
  } else if (!listing->folders.empty()) {
    for (const auto& folder : listing->folders)
      rows.push_back({folder.lastPathComponent(), folder, false, std::nullopt, std::nullopt});
  } else {
    const std::size_t shown = std::min(listing->files.size(), fileRows);
    for (std::size_t i = 0; i < shown; ++i) {
      const auto& file = listing->files[i];
      rows.push_back(
          {file.lastPathComponent(), card->folder, true, Image::forFile(file), std::nullopt});
    }
    if (!rows.empty()) {
      const double available = placement.leftward ? placement.baseX - treeScreen.minX()
                                                  : treeScreen.maxX() - placement.baseX;
      width = std::min(available, widestFileCard);
      if (placement.leftward) x = placement.baseX - width;
    }
  }
  card->rows = std::move(rows);
  if (card->rows.empty()) {
    truncate(static_cast<int>(depth));
    if (depth == 0) closeTree();
    return;
  }
  Panel& panel = *panels[depth];
  const double h = card->panelHeight();
  const double y = std::max(treeScreen.minY() + screenMargin,
                            std::min(placement.top - h, treeScreen.maxY() - h - screenMargin));
  panel.setFrame({{x, y}, {width, h}}, true);
  card->setFrame({{0, 0}, {width, h}});
  card->setNeedsDisplay();
  note("Showing folder level " + std::to_string(depth + 1));
  panel.orderFrontRegardless();
}

void App::hover(Destination& card, std::optional<Destination::Hit> hit) {
  stopTimer(dismiss);
  if (current == &card && hit) {
    if (hit->kind() == Destination::Hit::Kind::currentFolder && card.overCurrentFolder()) return;
    if (hit->kind() == Destination::Hit::Kind::row && card.selected() == hit->index()) return;
  }
  if (current) {
    current->setOverCurrentFolder(false);
    current->setActive(false);
  }
  current = &card;
  card.setActive(true);
  stopTimer(dwell);
  card.setSelected(std::nullopt);
  if (!hit) return;
  if (hit->kind() == Destination::Hit::Kind::currentFolder) {
    card.setOverCurrentFolder(true);
    truncate(card.depth + 1);
    return;
  }
  const int i = hit->index();
  if (i < 0 || i >= static_cast<int>(card.rows.size())) return;
  if (card.rows[static_cast<std::size_t>(i)].detail) return;
  const auto target = card.target(hit);
  if (!target) return;
  card.setSelected(i);
  const auto next = static_cast<std::size_t>(card.depth + 1);
  if (next < views.size() && samePath(views[next]->folder, target)) return;

  std::weak_ptr<Destination> weakCard;
  for (const auto& view : views) {
    if (view.get() == &card) weakCard = view;
  }
  dwell = later(dwellTime, [weak = weak_from_this(), weakCard, i] {
    const auto self = weak.lock();
    const auto still = weakCard.lock();
    if (self && still && self->current == still.get() && still->selected() == i)
      self->browse(*still, i);
  });
}

void App::browse(Destination& card, int index) {
  const auto target = card.target(Destination::Hit::row(index));
  if (!target) return;
  Panel* window = card.window();
  if (window == nullptr) return;
  truncate(card.depth + 1);
  if (card.rows[static_cast<std::size_t>(index)].detail) return;
  card.setSelected(index);
  show(*target, window->rectToScreen(card.rowFrame(index)));
}

void App::exit(Destination& card) {
  if (current != &card) return;
  card.setOverCurrentFolder(false);
  const auto next = static_cast<std::size_t>(card.depth + 1);
  if (next < views.size()) {
    std::optional<int> marked;
    for (std::size_t i = 0; i < card.rows.size(); ++i) {
      if (samePath(card.rows[i].folder, views[next]->folder)) {
        marked = static_cast<int>(i);
        break;
      }
    }
    card.setSelected(marked);
  }
  current = nullptr;
  card.setActive(false);
  stopTimer(dwell);
  stopTimer(dismiss);
  dismiss = later(leaveDelay, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->closeTree();
  });
}

void App::truncate(int keep) {
  const auto n = static_cast<std::size_t>(std::max(keep, 0));
  while (panels.size() > n) {
    if (current == views.back().get()) current = nullptr;
    views.pop_back();
    panels.back()->orderOut();
    panels.pop_back();
  }
}

void App::closeTree() {
  completed = false;
  stopTimer(watcher);
  watcher.reset();
  finderRoot.reset();
  stopTimer(dwell);
  stopTimer(dismiss);
  current = nullptr;
  truncate(0);
}

} // namespace tallowmere
