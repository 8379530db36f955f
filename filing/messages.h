#pragma once

#include <string>

namespace tallowmere::message {

// The sentences of the filing engine, exactly as the user reads them.
inline constexpr const char* dropFromFileManager = "Drop a file or folder from the file manager.";
inline constexpr const char* ordinaryItem =
    "Choose a file or ordinary folder. Volumes, links and special files are excluded.";
inline constexpr const char* destinationChanged =
    "The destination changed. Choose the folder again.";
inline constexpr const char* missing = "The item is missing or inaccessible.";
inline constexpr const char* insideHome = "Choose a folder inside your home folder.";
inline constexpr const char* insideItself =
    "A folder can\u2019t go inside itself or one of its subfolders.";
inline constexpr const char* itemChanged = "The item changed during the drop. Try again.";
inline constexpr const char* nameTaken = "An item with that name already exists.";
inline constexpr const char* oneVolume = "Moves are limited to one volume. Choose Copy instead.";
inline constexpr const char* replaced = "The dropped item was replaced. Undo was cancelled.";
inline constexpr const char* copyChanged =
    "The copy changed after the drop. It has been left in place.";

inline std::string alreadyExists(const std::string& name, const std::string& folder) {
  return "\u201C" + name + "\u201D already exists in " + folder + ". Nothing was replaced.";
}

inline std::string readOnlyFolder(const std::string& name) {
  return "\u201C" + name +
         "\u201D is read-only, so it can\u2019t be moved to another folder. Choose Copy instead.";
}

} // namespace tallowmere::message
