#pragma once

namespace tallowmere::message {

// The program's name, as alerts, the tooltip, the windows and the status item's description
// give it.
inline constexpr const char* productName = "Tallowmere";

} // namespace tallowmere::message
