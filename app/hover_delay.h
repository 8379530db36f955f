#pragma once

#include <optional>
#include <string>

namespace tallowmere {

// How long a drag rests before the program acts: the user's choice, kept in the settings.
enum class HoverDelay { quick, normal, relaxed };

// The rests and dwells times this.
inline double hoverScale(HoverDelay delay) {
  switch (delay) {
  case HoverDelay::quick:
    return 0.6;
  case HoverDelay::relaxed:
    return 2.0;
  case HoverDelay::normal:
    break;
  }
  return 1.0;
}

// The setting's key and its stored words.
inline constexpr const char* hoverDelayKey = "hoverDelay";

inline const char* storedWord(HoverDelay delay) {
  switch (delay) {
  case HoverDelay::quick:
    return "quick";
  case HoverDelay::relaxed:
    return "relaxed";
  case HoverDelay::normal:
    break;
  }
  return "normal";
}

// Normal for anything else, as for no setting.
inline HoverDelay storedHoverDelay(const std::optional<std::string>& word) {
  if (word == "quick") return HoverDelay::quick;
  if (word == "relaxed") return HoverDelay::relaxed;
  return HoverDelay::normal;
}

} // namespace tallowmere
