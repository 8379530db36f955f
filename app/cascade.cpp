#include "app/cascade.h"
#include "app/messages.h"
#include "app/stop_timer.h"

#include "cards/kit.h"
#include "filing/filing.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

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
// Subfolders put in order before a card shows: a few pages, more than a scroll reaches before
// the rest are in order too.
constexpr std::size_t firstFolderRows = 64;
constexpr double watcherPeriod = 0.1;
constexpr double tolerance = 45;
constexpr double drift = 60;
constexpr double dwellTime = 0.18;
constexpr double leaveDelay = 0.42;
constexpr double releaseDelay = 0.3;

bool samePath(const std::optional<Url>& a, const std::optional<Url>& b) {
  return a && b && a->path() == b->path();
}

// Rows of a listing are freed on the queue that listed them: a million names take a while.
void letGo(Loop& loop, std::shared_ptr<const RowSource> rows) {
  if (rows) loop.global().async([rows = std::move(rows)]() mutable { rows.reset(); });
}

} // namespace

std::shared_ptr<Cascade> Cascade::create(Loop& loop, Desktop& desktop, Panels& panels,
                                         FileSystem& fs) {
  return std::make_shared<Cascade>(Key(), loop, desktop, panels, fs);
}

Cascade::Cascade(Key, Loop& loop, Desktop& desktop, Panels& panels, FileSystem& fs)
    : loop_(loop), desktop_(desktop), panelMaker_(panels), fs_(fs) {}

Cascade::~Cascade() {
  for (const auto& closed : closed_)
    closed->store(true, std::memory_order_relaxed);
  for (const auto& timer : {dwell_, dismiss_, watcher_})
    stopTimer(timer);
}

std::shared_ptr<Timer> Cascade::later(double seconds, std::function<void()> action) {
  return loop_.after(seconds, TimerMode::common, std::move(action));
}

bool Cascade::isBusy() const {
  const auto call = busy;
  return call && call();
}

void Cascade::say(const std::string& text) {
  if (const auto call = note) call(text);
}

void Cascade::probeOpen(const Url& folder, Point at) {
  if (isBusy() || !views_.empty()) return;
  if (!begin(at)) return;
  zone_ = false;
  root_ = folder;
  show(folder, {{at.x - anchorWidth / 2, at.y - anchorHeight / 2}, {anchorWidth, anchorHeight}});
  watch(at);
}

bool Cascade::begin(Point at) {
  for (const auto& screen : desktop_.screens()) {
    if (!screen.frame.contains(at)) continue;
    state_ = State::open;
    treeScreen_ = screen.visibleFrame;
    leftward_ = at.x > treeScreen_.midX();
    return true;
  }
  return false;
}

void Cascade::watch(Point opening) {
  stopTimer(watcher_);
  // No button would read as held: the watcher would close the cascade at once.
  if (panelEventsOnly) return;
  watcher_ = loop_.every(watcherPeriod, TimerMode::standard, [weak = weak_from_this(), opening] {
    if (const auto self = weak.lock()) self->tickWatcher(opening);
  });
}

void Cascade::tickWatcher(Point opening) {
  const Point m = desktop_.pointer();
  if ((desktop_.pressedButtons() & Desktop::leftButton) != 0) {
    for (const auto& panel : panels_) {
      if (panel->frame().insetBy(-tolerance, -tolerance).contains(m)) return;
    }
    if (distance(m, opening) > drift) closeTree();
    return;
  }
  stopTimer(watcher_);
  state_ = State::released;
  dismiss_ = later(releaseDelay, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->closeTree();
  });
}

std::optional<Cascade::Placement> Cascade::place(const Rect& beside, std::size_t depth) {
  if (treeScreen_.minX() > beside.minX() - panelWidth) {
    leftward_ = false;
  } else if (beside.maxX() + panelWidth > treeScreen_.maxX()) {
    leftward_ = true;
  }
  const double gap = depth > 0 ? deeperGap : 0;
  const double baseX = leftward_ ? beside.minX() - gap : beside.maxX() + gap;
  const double width = panelWidth;
  const double x = leftward_ ? baseX - width : baseX;
  if (x < treeScreen_.minX() || x + width > treeScreen_.maxX()) return std::nullopt;
  const double top = depth > 0 ? beside.maxY() + deeperLift : beside.maxY();
  return Placement{leftward_, baseX, x, width, top};
}

void Cascade::add(const std::shared_ptr<Destination>& card, std::size_t depth,
                  const Placement& placement) {
  card->depth = static_cast<int>(depth);
  const double rows = std::trunc((treeScreen_.size.height - 48 - rowHeight) / rowHeight);
  card->page = static_cast<int>(std::clamp(rows, 2.0, 14.0));
  const double y = std::max(
      treeScreen_.minY() + screenMargin,
      std::min(placement.top - unlistedHeight, treeScreen_.maxY() - unlistedHeight - screenMargin));
  auto panel =
      makeFloatingCard(panelMaker_, card, {{placement.x, y}, {placement.width, unlistedHeight}});
  panel->hide();
  panels_.push_back(std::move(panel));
  views_.push_back(card);
  closed_.push_back(std::make_shared<std::atomic<bool>>(false));
}

void Cascade::show(const Url& folder, const Rect& beside) {
  const std::size_t depth = views_.size();
  const auto placed = place(beside, depth);
  if (!placed) return;
  auto card = std::make_shared<Destination>(weak_from_this(), loop_);
  card->folder = folder;
  add(card, depth, *placed);
  const auto closed = closed_.back();
  if (state_ == State::closed) {
    closeTree();
    return;
  }

  const Placement placement = *placed;
  auto& loop = loop_;
  auto& fs = fs_;
  loop.global().async([&loop, &fs, folder, root = root_, depth, weakCard = std::weak_ptr(card),
                       weak = weak_from_this(), placement, closed] {
    const auto cancelled = [&closed] { return closed->load(std::memory_order_relaxed); };
    std::shared_ptr<const ListingRows> listing;
    try {
      listing =
          std::make_shared<const ListingRows>(CardStart::read(fs, Filing::checked(fs, folder, root),
                                                              fileRows, firstFolderRows, cancelled),
                                              folder);
    } catch (const std::system_error& error) {
      if (error.code() == std::errc::operation_canceled) return;
    } catch (const std::exception&) {
    }
    if (cancelled()) return;
    std::weak_ptr<const ListingRows> later =
        listing && !listing->listing().folders.finished() ? listing : nullptr;
    loop.post([weak, weakCard, depth, listing = std::move(listing), placement, &loop]() mutable {
      const auto self = weak.lock();
      const auto shown = weakCard.lock();
      if (self && shown && self->listed(depth, shown, listing, placement)) return;
      letGo(loop, std::move(listing));
    });
    if (!later.expired()) {
      loop.global().async([later = std::move(later)] {
        try {
          if (const auto rows = later.lock()) rows->listing().folders.finish();
        } catch (const std::exception&) {
          // The first row read past the first few tries again.
        }
      });
    }
  });
}

bool Cascade::listed(std::size_t depth, const std::shared_ptr<Destination>& card,
                     std::shared_ptr<const ListingRows>& listing, const Placement& placement) {
  if (depth >= views_.size() || views_[depth] != card) return false;
  double x = placement.x;
  double width = placement.width;
  if (!listing) {
    say(message::folderAccessFailed);
    card->rows.clear();
  } else {
    const bool files = listing->listing().folders.empty();
    card->rows = Rows(std::move(listing));
    if (!card->rows.empty() && files) {
      const double available = placement.leftward ? placement.baseX - treeScreen_.minX()
                                                  : treeScreen_.maxX() - placement.baseX;
      width = std::min(available, widestFileCard);
      if (placement.leftward) x = placement.baseX - width;
    }
  }
  if (card->rows.empty()) {
    truncate(static_cast<int>(depth));
    if (depth == 0) closeTree();
    return true;
  }
  present(depth, *card, placement, x, width);
  return true;
}

void Cascade::present(std::size_t depth, Destination& card, const Placement& placement, double x,
                      double width) {
  Panel& panel = *panels_[depth];
  const double h = card.panelHeight();
  const double y = std::max(treeScreen_.minY() + screenMargin,
                            std::min(placement.top - h, treeScreen_.maxY() - h - screenMargin));
  panel.setFrame({{x, y}, {width, h}}, true);
  card.setFrame({{0, 0}, {width, h}});
  card.setNeedsDisplay();
  say(message::showingLevel(depth + 1));
  panel.showWithoutActivating();
}

void Cascade::hover(Destination& card, std::optional<Destination::Hit> hit) {
  preview(card, hit);
  stopTimer(dismiss_);
  if (current_ == &card && hit) {
    if (hit->kind() == Destination::Hit::Kind::currentFolder && card.overCurrentFolder()) return;
    if (hit->kind() == Destination::Hit::Kind::row && card.selected() == hit->index()) return;
  }
  if (current_) {
    current_->setOverCurrentFolder(false);
    current_->setActive(false);
  }
  current_ = &card;
  card.setActive(true);
  stopTimer(dwell_);
  card.setSelected(std::nullopt);
  if (!hit) return;
  if (hit->kind() == Destination::Hit::Kind::currentFolder) {
    card.setOverCurrentFolder(true);
    truncate(card.depth + 1);
    return;
  }
  const int i = hit->index();
  if (i < 0 || i >= static_cast<int>(card.rows.size())) return;
  if (std::as_const(card.rows)[static_cast<std::size_t>(i)].detail) return;
  const auto target = card.target(hit);
  if (!target) return;
  card.setSelected(i);
  const auto next = static_cast<std::size_t>(card.depth + 1);
  if (next < views_.size() && samePath(views_[next]->folder, target)) return;

  std::weak_ptr<Destination> weakCard;
  for (const auto& view : views_) {
    if (view.get() == &card) weakCard = view;
  }
  dwell_ = later(dwellTime * dwellScale, [weak = weak_from_this(), weakCard, i] {
    const auto self = weak.lock();
    const auto still = weakCard.lock();
    if (self && still && self->current_ == still.get() && still->selected() == i)
      self->browse(*still, i);
  });
}

void Cascade::browse(Destination& card, int index) {
  const auto target = card.target(Destination::Hit::row(index));
  if (!target) return;
  Panel* window = card.window();
  if (window == nullptr) return;
  truncate(card.depth + 1);
  if (std::as_const(card.rows)[static_cast<std::size_t>(index)].detail) return;
  if (zone_ && card.depth == 0) root_ = *target;
  card.setSelected(index);
  show(*target, window->rectToScreen(card.rowFrame(index)));
}

void Cascade::dragOver(Destination& card) {
  if (panelEventsOnly) overPanel(&card);
}

void Cascade::overPanel(const void* panel) {
  over_ = panel;
  if (state_ == State::open) stopTimer(dismiss_);
}

void Cascade::leftPanel(const void* panel) {
  if (over_ != panel) return;
  over_ = nullptr;
  if (state_ != State::open) return;
  stopTimer(dismiss_);
  dismiss_ = later(unseenDragGrace, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->closeTree();
  });
}

void Cascade::exit(Destination& card) {
  if (panelEventsOnly) leftPanel(&card);
  if (current_ != &card) return;
  preview(card, std::nullopt);
  card.setOverCurrentFolder(false);
  const auto next = static_cast<std::size_t>(card.depth + 1);
  if (next < views_.size()) {
    std::optional<int> marked;
    if (const auto& deeper = views_[next]->folder) {
      // The deeper card was most likely opened from the selected row.
      std::optional<std::size_t> likely;
      if (card.selected() && *card.selected() >= 0)
        likely = static_cast<std::size_t>(*card.selected());
      if (const auto found = card.rows.find(*deeper, likely)) marked = static_cast<int>(*found);
    }
    card.setSelected(marked);
  }
  current_ = nullptr;
  card.setActive(false);
  stopTimer(dwell_);
  stopTimer(dismiss_);
  dismiss_ = later(leaveDelay, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->closeTree();
  });
}

void Cascade::truncate(int keep) {
  const auto n = static_cast<std::size_t>(std::max(keep, 0));
  while (panels_.size() > n) {
    if (current_ == views_.back().get()) current_ = nullptr;
    closed_.back()->store(true, std::memory_order_relaxed);
    closed_.pop_back();
    letGo(loop_, views_.back()->rows.release());
    views_.pop_back();
    panels_.back()->hide();
    panels_.pop_back();
  }
}

void Cascade::closeTree() {
  state_ = State::closed;
  zone_ = false;
  stopTimer(watcher_);
  watcher_.reset();
  stopTimer(dwell_);
  stopTimer(dismiss_);
  current_ = nullptr;
  over_ = nullptr;
  truncate(0);
  preview_->reset();
}

} // namespace tallowmere
