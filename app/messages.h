#pragma once

namespace tallowmere::message {

// The program's name, as alerts, the tooltip and the status item's description give it.
inline constexpr const char* productName = "Tallowmere";

// The controller's own status texts, exactly as the menu shows them.
inline constexpr const char* settingsNotSaved = "Settings could not be saved.";

// Starting with the desktop session, when its autostart entry cannot be written or removed.
inline constexpr const char* startAtLoginNotChanged = "Start at Login could not be changed.";

} // namespace tallowmere::message
