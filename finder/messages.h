#pragma once

namespace tallowmere::message {

// The diagnostics of Finder watching, exactly as the controller shows them.
inline constexpr const char* folderDetected = "Folder detected";
inline constexpr const char* hitTestUnavailable = "Finder hit test unavailable";
inline constexpr const char* outsideFinder = "Pointer outside Finder";
inline constexpr const char* notAccessibleFolder = "Item is not an accessible folder";
inline constexpr const char* ambiguousRow = "Ambiguous Finder row";
// Followed by the roles met, joined by " / ".
inline constexpr const char* noFolderURL = "No folder URL \u00B7 ";
inline constexpr const char* noFileType = "No Finder file type offered";

} // namespace tallowmere::message
