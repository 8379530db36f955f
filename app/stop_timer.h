#pragma once

#include "platform/loop.h"

#include <memory>

namespace tallowmere {

// Stops a timer the controller may or may not have made.
inline void stopTimer(const std::shared_ptr<Timer>& timer) {
  if (timer) timer->invalidate();
}

} // namespace tallowmere
