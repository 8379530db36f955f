#pragma once

#include "platform/messages.h"

#include <string>

namespace tallowmere::message {

// The alert of a program started from a read-only removable disk.
inline constexpr const char* copyOffRemovableDisk =
    "Copy Tallowmere off the removable disk first, then start it from there to set up "
    "permissions.";

// The controller's own status texts, exactly as the menu shows them.
inline constexpr const char* settingsNotSaved = "Settings could not be saved.";
inline constexpr const char* waitingForDrag = "Waiting for a file manager drag";
inline constexpr const char* accessibilityNeeded = "Accessibility needed";
inline constexpr const char* pausedStatus = "Paused";
inline constexpr const char* listening = "Listening for file manager drags";
inline constexpr const char* folderAccessFailed = "Folder access failed";
inline constexpr const char* moving = "Moving\u2026";
inline constexpr const char* copying = "Copying\u2026";
inline constexpr const char* transferFailed = "Transfer failed";
inline constexpr const char* restoring = "Restoring\u2026";
inline constexpr const char* checkingCopy = "Checking copy\u2026";
inline constexpr const char* undoCancelled = "Undo cancelled";
inline constexpr const char* moveUndone = "Move undone";
inline constexpr const char* copyTrashed = "Copy moved to Trash";

inline std::string showingLevel(std::size_t level) {
  return "Showing folder level " + std::to_string(level);
}

// "Moved file", "Copied folder. Undo unavailable"…
inline std::string filedNote(bool moved, bool folder, bool undoable) {
  return std::string(moved ? "Moved" : "Copied") + " " + (folder ? "folder" : "file") +
         (undoable ? "" : ". Undo unavailable");
}

// The status item's tooltip for a status text.
inline std::string tooltip(const std::string& status) {
  return std::string(productName) + " \u00B7 " + status;
}

// The items of the status menu; "Always Copy" is the setup's switch as well.
inline constexpr const char* revealLastDrop = "Reveal Last Drop";
inline constexpr const char* undoLastDrop = "Undo Last Drop";
inline constexpr const char* undoMoveOrCopy = "Undo Last Move or Copy";
inline constexpr const char* undoMove = "Undo Last Move";
inline constexpr const char* undoCopy = "Undo Last Copy";
inline constexpr const char* permissions = "Permissions\u2026";
inline constexpr const char* pauseHover = "Pause File Manager Hover";
inline constexpr const char* resumeHover = "Resume File Manager Hover";
inline constexpr const char* privacyAndTerms = "Privacy & Terms";
inline constexpr const char* quit = "Quit Tallowmere";

// The date of an item just filed, on its card's first row.
inline constexpr const char* justFiled = "Now";

} // namespace tallowmere::message
