#pragma once

#include "platform/desktop.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tallowmere {

// The file manager that the program serves, by its application identifier.
inline constexpr std::string_view finderIdentifier = "com.apple.finder";

// A file manager as the desktop knows it, and how far the program reads it.
struct FileManagerEntry {
  std::string_view name;       // as the user knows it
  std::string_view identifier; // its application identifier; on X11 its windows' class
  std::string_view process;    // its program, and its process's name
  bool served;                 // whether its drags are watched
  std::string_view views;      // the views whose items can be read, for the user
  std::string_view readAdvice; // the view to switch to where one cannot be read; empty if none
};

// Every file manager that the program knows, served or not. The README lists the same.
inline constexpr std::array<FileManagerEntry, 9> fileManagers{{
    {"Finder", finderIdentifier, "Finder", true, "every view", ""},
    {"Caja", "Caja", "caja", true, "icon, list and compact views", ""},
    {"Files", "org.gnome.Nautilus", "nautilus", true, "grid and list views", ""},
    {"PCManFM", "Pcmanfm", "pcmanfm", true, "icon, list, thumbnail and compact views", ""},
    {"Thunar", "Thunar", "thunar", true, "list (details) view", "list view"},
    {"Dolphin", "dolphin", "dolphin", true, "icons, compact and details views", ""},
    // Known, so that a drag from them is told why nothing happens.
    {"Nemo", "Nemo", "nemo", false, "", ""},
    {"PCManFM-Qt", "pcmanfm-qt", "pcmanfm-qt", false, "", ""},
    {"Konqueror", "konqueror", "konqueror", false, "", ""},
}};

// The file manager of this identifier; null when it is none that the program knows.
inline const FileManagerEntry* fileManager(std::string_view identifier) {
  const auto found = std::find_if(fileManagers.begin(), fileManagers.end(), [&](const auto& entry) {
    return entry.identifier == identifier;
  });
  return found == fileManagers.end() ? nullptr : &*found;
}

inline bool isServed(std::string_view identifier) {
  const auto* entry = fileManager(identifier);
  return entry != nullptr && entry->served;
}

// The drag types that stand for files, in the order they are asked for.
inline constexpr std::array<std::string_view, 2> fileDragTypes{DragType::fileURL,
                                                               DragType::fileNames};

} // namespace tallowmere
