#include "app/app.h"

namespace tallowmere {

// Always Copy and the copy key first, then the move key, then what the source allows. A file
// manager on X says "copy" by narrowing what its drag allows to copying (its own copy key does
// that); the action it proposes is a copy even for a plain drag, so that alone decides nothing.
DragOperationMask App::offer(DragInfo& info) {
  if (info.itemCount() != 1 || !info.offersFileURL()) return DragOperation::none;
  const DragOperationMask mask = info.sourceOperationMask();
  const std::uint64_t held = platform_.services.modifierFlags();
  if (copyOnly_ || (held & Modifier::copy) != 0) return mask & DragOperation::copy;
  if ((mask & DragOperation::generic) != 0) return DragOperation::generic;
  if ((mask & DragOperation::move) != 0) return DragOperation::move;
  // A move asked for by its key is not turned into a copy.
  if ((held & Modifier::move) != 0) return DragOperation::none;
  return mask & DragOperation::copy;
}

void App::filed(const Url& destination, const Url& output) {
  if (setup_->flow->active) setup_->flow->didDrop = true;
  if (ownLists_) ownLists_->filedInto(destination);
  cascade_->filed(destination, output);
}

} // namespace tallowmere
