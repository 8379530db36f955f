#include "app/cascade.h"

#include <exception>

namespace tallowmere {
namespace {

constexpr double anchorWidth = 46;
constexpr double anchorHeight = 48;

} // namespace

void Cascade::zoneOpen(Point at, std::vector<Url> pinned, std::vector<Url> recent,
                       std::function<std::vector<std::string>()> openFolders) {
  if (isBusy() || !views_.empty()) return;
  if (!begin(at)) return;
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
    auto& loop = loop_;
    auto& fs = fs_;
    loop.global().async([&loop, &fs, pinned = std::move(pinned), recent = std::move(recent),
                         openFolders = std::move(openFolders), weakCard = std::weak_ptr(card),
                         weak = weak_from_this(), placement = *placement] {
      std::vector<std::string> open;
      try {
        if (openFolders) open = openFolders();
      } catch (const std::exception&) {
        // The windows that cannot be read are left out.
      }
      const DestinationRows rows = destinationRows(offeredDestinations(fs, pinned, recent, open));
      loop.post([weak, weakCard, rows, placement] {
        const auto self = weak.lock();
        const auto shown = weakCard.lock();
        if (self && shown) self->zoneListed(shown, rows, placement);
      });
    });
  }
  watch(at);
}

void Cascade::zoneListed(const std::shared_ptr<DestinationsCard>& card, const DestinationRows& rows,
                         const Placement& placement) {
  if (views_.empty() || views_.front() != card) return;
  card->rows = rows.rows;
  card->pinRow = rows.pinRow;
  present(0, *card, placement, placement.x, placement.width);
}

bool Cascade::pinDropped(const Url& item) {
  if (isBusy() || state_ == State::closed) return false;
  const auto call = pin;
  return call && call(item);
}

} // namespace tallowmere
