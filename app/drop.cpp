#include "app/app.h"
#include "app/outcome.h"

namespace tallowmere {

DragOperationMask App::offer(DragInfo& info) {
  if (info.itemCount() != 1 || !info.offersFileURL()) return DragOperation::none;
  return dropOperation(info.sourceOperationMask(), platform_.services.modifierFlags(), copyOnly_);
}

void App::filed(const Url& destination, const Url& output) {
  if (setup_->flow->active) setup_->flow->didDrop = true;
  cascade_->filed(destination, output);
  destinations_->filedInto(destination);
}

} // namespace tallowmere
