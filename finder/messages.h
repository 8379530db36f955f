#pragma once

namespace tallowmere::message {

// The diagnostics of watching the file manager, exactly as the controller shows them.
inline constexpr const char* folderDetected = "Folder detected";
inline constexpr const char* hitTestUnavailable = "File manager hit test unavailable";
inline constexpr const char* outsideFileManager = "Pointer outside the file manager";
inline constexpr const char* notAccessibleFolder = "Item is not an accessible folder";
inline constexpr const char* ambiguousRow = "Ambiguous file manager row";
// Followed by the roles met, joined by " / ".
inline constexpr const char* noFolderURL = "No folder URL \u00B7 ";
inline constexpr const char* noFileType = "No file offered by the drag";

} // namespace tallowmere::message
