#pragma once

namespace tallowmere::message {

// The controller's own status texts, exactly as the menu shows them.
inline constexpr const char* settingsNotSaved = "Settings could not be saved.";

} // namespace tallowmere::message
