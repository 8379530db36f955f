#pragma once

#include "cards/destination.h"
#include "platform/drag_info.h"
#include "platform/url.h"

#include <optional>

namespace tallowmere {

// What a card asks of the controller that owns it. Main thread only. The controller may
// close any card in these calls, the calling one included: its panel keeps it alive until
// the callback that led here returns.
class CardOwner {
public:
  CardOwner() = default;
  CardOwner(const CardOwner&) = delete;
  CardOwner& operator=(const CardOwner&) = delete;
  virtual ~CardOwner() = default;

  // The operation to offer the drag; none refuses it.
  virtual DragOperationMask operation(DragInfo& info) = 0;
  // The drag moves over the card, above this row or strip or above nothing.
  virtual void hover(Destination& card, std::optional<Destination::Hit> hit) = 0;
  // The drag is over the card, whatever it is offered.
  virtual void dragOver(Destination&) {}
  // The drag left the card.
  virtual void exit(Destination& card) = 0;
  // Files the item into the destination folder; true when the drop was taken.
  virtual bool accept(const Url& item, const Url& destination, DragOperationMask operation) = 0;
  // Closes the whole cascade.
  virtual void closeTree() = 0;
  // True once a drop on the cascade has been accepted.
  virtual bool completed() const = 0;
  // Closes every card after the first `keep`.
  virtual void truncate(int keep) = 0;
};

} // namespace tallowmere
