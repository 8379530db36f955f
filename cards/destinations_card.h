#pragma once

#include "cards/destination.h"

#include <functional>
#include <optional>

namespace tallowmere {

// The first card of the edge zone: folders from several places under heading strips, each
// row a folder as on any card. One heading also takes a folder to pin: a drop there keeps
// the folder where it is, so it is offered as a copy, and a drag that may only move (the
// move key held) is not offered it. Main thread only.
class DestinationsCard final : public Destination {
public:
  using Destination::Destination;

  // The row of the heading that pins; none when no heading does.
  std::optional<int> pinRow;
  // Pins the dropped item; true when the drop was taken.
  std::function<bool(const Url& item)> pin;

  DragOperationMask draggingUpdated(DragInfo& info) override;
  bool prepareForDragOperation(DragInfo& info) override;
  bool performDragOperation(DragInfo& info) override;

private:
  bool overPinRow(DragInfo& info) const;
  // What a drop on the pinning heading is offered; none refuses it.
  DragOperationMask pinOperation(DragInfo& info) const;
};

} // namespace tallowmere
