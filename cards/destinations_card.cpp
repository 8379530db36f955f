#include "cards/destinations_card.h"

#include "cards/card_owner.h"

namespace tallowmere {

bool DestinationsCard::overPinRow(DragInfo& info) const {
  const auto h = hit(info.convertToView(info.draggingLocation()));
  return pinRow && h && *h == Hit::row(*pinRow);
}

DragOperationMask DestinationsCard::pinOperation(DragInfo& info) const {
  const auto controller = owner();
  if (!controller || controller->operation(info) == DragOperation::none) return DragOperation::none;
  return info.sourceOperationMask() & DragOperation::copy;
}

DragOperationMask DestinationsCard::draggingUpdated(DragInfo& info) {
  if (!overPinRow(info)) return Destination::draggingUpdated(info);
  const auto controller = owner();
  if (!controller) return DragOperation::none;
  controller->dragOver(*this);
  if (controller->operation(info) == DragOperation::none) return DragOperation::none;
  controller->hover(*this, Hit::row(*pinRow));
  const DragOperationMask operation = pinOperation(info);
  setSelected(operation != DragOperation::none ? pinRow : std::nullopt);
  return operation;
}

bool DestinationsCard::prepareForDragOperation(DragInfo& info) {
  if (!overPinRow(info)) return Destination::prepareForDragOperation(info);
  return pinOperation(info) != DragOperation::none;
}

bool DestinationsCard::performDragOperation(DragInfo& info) {
  if (!overPinRow(info)) return Destination::performDragOperation(info);
  const auto controller = owner();
  if (!controller) return false;
  const auto urls = info.readFileURLs();
  const auto call = pin;
  if (pinOperation(info) == DragOperation::none || urls.size() != 1 || !call ||
      !call(urls.front())) {
    controller->closeTree();
    return false;
  }
  return true;
}

} // namespace tallowmere
