#include "app/outcome.h"

#include "platform/services.h"

namespace tallowmere {

// A file manager on X says "copy" by narrowing what its drag allows to copying (its own copy
// key does that); the action it proposes is a copy even for a plain drag, so that alone
// decides nothing.
DragOperationMask dropOperation(DragOperationMask allowed, std::uint64_t held, bool alwaysCopy) {
  if (alwaysCopy || (held & Modifier::copy) != 0) return allowed & DragOperation::copy;
  if ((allowed & DragOperation::generic) != 0) return DragOperation::generic;
  if ((allowed & DragOperation::move) != 0) return DragOperation::move;
  // A move asked for by its key is not turned into a copy.
  if ((held & Modifier::move) != 0) return DragOperation::none;
  return allowed & DragOperation::copy;
}

bool movesBy(DragOperationMask operation) {
  return (operation & (DragOperation::generic | DragOperation::move)) != 0;
}

std::optional<Outcome> outcomeOf(DragOperationMask operation, const Landing& landing) {
  if (operation == DragOperation::none) return std::nullopt;
  if (landing.nameTaken) return Outcome::exists;
  if (!movesBy(operation)) return Outcome::copy;
  return landing.sameVolume ? Outcome::move : Outcome::copyOnly;
}

} // namespace tallowmere
