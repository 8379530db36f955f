#pragma once

#include <string>
#include <string_view>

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

// A file manager whose windows the program does not read.
inline std::string notServed(std::string_view fileManager) {
  return std::string(fileManager) + " can't be read: drag to the screen edge";
}

// A view whose items its file manager does not expose ("icon view"), and the view to switch to
// (empty when there is none to advise).
inline std::string unreadableView(std::string_view fileManager, std::string_view view,
                                  std::string_view readable) {
  std::string text = std::string(fileManager) + "'s " + std::string(view) + " can't be read: ";
  if (!readable.empty()) text += "switch to the " + std::string(readable) + ", or ";
  return text + "drag to the screen edge";
}

} // namespace tallowmere::message
