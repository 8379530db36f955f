#pragma once

#include "platform/color.h"

namespace tallowmere {

// The dark translucent material behind a card. Without the blur of a compositor that the
// windowing system may not have, it is nearly opaque, so that white text stays legible over
// any window.
inline constexpr Color backdropColor{0.118, 0.118, 0.129, 0.9};

} // namespace tallowmere
