#include "app/cascade.h"

#include <exception>

namespace tallowmere {
namespace {

constexpr double anchorWidth = 46;
constexpr double anchorHeight = 48;

} // namespace

// What the Destinations card waits for; main thread only.
struct Cascade::ZoneGathering {
  std::weak_ptr<DestinationsCard> card;
  Placement placement;
  std::optional<DestinationGroups> groups;           // the pinned and recent folders, checked
  std::vector<std::optional<std::vector<Url>>> open; // each source's folders, once come
  std::shared_ptr<Timer> wait;
  bool waited = false; // no longer for the open windows
  bool done = false;
};

void Cascade::zoneOpen(Point at, std::vector<Url> pinned, std::vector<Url> recent,
                       std::vector<OpenWindows> openWindows) {
  // Back over the zone: the cascade that stands is kept.
  if (panelEventsOnly && !views_.empty()) overPanel(this);
  if (isBusy() || !views_.empty()) return;
  if (!begin(at)) return;
  if (panelEventsOnly) over_ = this;
  zone_ = true;
  root_ = Url::file("/", true);
  const auto placement =
      place({{at.x - anchorWidth / 2, at.y - anchorHeight / 2}, {anchorWidth, anchorHeight}}, 0);
  if (placement) {
    auto card = std::make_shared<DestinationsCard>(weak_from_this(), loop_);
    card->pin = [weak = weak_from_this()](const Url& item) {
      const auto self = weak.lock();
      return self && self->pinDropped(item);
    };
    add(card, 0, *placement);
    auto gathering = std::make_shared<ZoneGathering>();
    gathering->card = card;
    gathering->placement = *placement;
    gathering->open.resize(openWindows.size());
    auto& loop = loop_;
    auto& fs = fs_;
    const std::weak_ptr<Cascade> weak = weak_from_this();
    loop.global().async(
        [&loop, &fs, pinned = std::move(pinned), recent = std::move(recent), weak, gathering] {
          auto groups = offeredDestinations(fs, pinned, recent, {});
          loop.post([weak, gathering, groups = std::move(groups)]() mutable {
            gathering->groups = std::move(groups);
            if (const auto self = weak.lock()) self->gather(gathering);
          });
        });
    // A source that blocks holds up only its own queue: the next card's other sources still
    // come in time.
    while (openWindowQueues_.size() < openWindows.size())
      openWindowQueues_.push_back(loop.serial(openWindowsLabel));
    for (std::size_t i = 0; i < openWindows.size(); ++i) {
      openWindowQueues_[i]->async(
          [&loop, &fs, read = std::move(openWindows[i]), weak, gathering, i] {
            std::vector<Url> folders;
            try {
              if (read) folders = openWindowFolders(fs, read());
            } catch (const std::exception&) {
              // The windows that cannot be read are left out.
            }
            loop.post([weak, gathering, i, folders = std::move(folders)]() mutable {
              gathering->open[i] = std::move(folders);
              if (const auto self = weak.lock()) self->gather(gathering);
            });
          });
    }
    if (!openWindows.empty())
      gathering->wait = later(openWindowsWait, [weak, gathering] {
        gathering->waited = true;
        if (const auto self = weak.lock()) self->gather(gathering);
      });
  }
  watch(at);
}

// The card opens once its own folders are checked and every source of open windows came, or
// the wait for them is over.
void Cascade::gather(const std::shared_ptr<ZoneGathering>& gathering) {
  if (gathering->done || !gathering->groups) return;
  for (const auto& source : gathering->open)
    if (!source && !gathering->waited) return;
  gathering->done = true;
  if (gathering->wait) gathering->wait->invalidate();
  DestinationGroups groups = *gathering->groups;
  for (const auto& source : gathering->open)
    if (source) addOpenWindows(groups, *source);
  if (const auto card = gathering->card.lock())
    zoneListed(card, destinationRows(groups), gathering->placement);
}

void Cascade::zoneListed(const std::shared_ptr<DestinationsCard>& card, const DestinationRows& rows,
                         const Placement& placement) {
  if (views_.empty() || views_.front() != card) return;
  card->rows = rows.rows;
  card->pinRow = rows.pinRow;
  present(0, *card, placement, placement.x, placement.width);
}

void Cascade::zoneLeft() {
  if (panelEventsOnly) leftPanel(this);
}

// A drop on the zone itself files nothing; where the watcher cannot see the release, the
// cascade closes here.
void Cascade::zoneEnded() {
  if (panelEventsOnly && state_ == State::open) closeTree();
}

bool Cascade::pinDropped(const Url& item) {
  if (isBusy() || state_ == State::closed) return false;
  const auto call = pin;
  return call && call(item);
}

} // namespace tallowmere
