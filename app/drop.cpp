#include "app/app.h"

namespace tallowmere {

DragOperationMask App::offer(DragInfo& info) {
  if (info.itemCount() != 1 || !info.offersFileURL()) return DragOperation::none;
  const DragOperationMask mask = info.sourceOperationMask();
  if (copyOnly_) return mask & DragOperation::copy;
  if ((platform_.services.modifierFlags() & Modifier::copy) != 0) return mask & DragOperation::copy;
  if ((mask & DragOperation::generic) != 0) return DragOperation::generic;
  if ((mask & DragOperation::move) != 0) return DragOperation::move;
  return mask & DragOperation::copy;
}

void App::filed(const Url& destination, const Url& output) {
  if (setup_->flow->active) setup_->flow->didDrop = true;
  cascade_->filed(destination, output);
}

} // namespace tallowmere
