#pragma once

#include "platform/desktop.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tallowmere {

// The file manager that the program serves, by its application identifier.
inline constexpr std::string_view finderIdentifier = "com.apple.finder";

// Every file manager whose drags are watched; a desktop backend that serves others adds
// their identifiers here.
// On X11 a file manager is known by the class of its windows (WM_CLASS).
inline constexpr std::array<std::string_view, 4> servedApplications{
    finderIdentifier, "Caja", "Pcmanfm", "org.gnome.Nautilus"};

inline bool isServed(std::string_view identifier) {
  return std::find(servedApplications.begin(), servedApplications.end(), identifier) !=
         servedApplications.end();
}

// The drag types that stand for files, in the order they are asked for.
inline constexpr std::array<std::string_view, 2> fileDragTypes{DragType::fileURL,
                                                               DragType::fileNames};

} // namespace tallowmere
