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
// A Wayland session, where only a drag into the program's own panels is seen.
inline constexpr const char* dragToEdge = "Drag to the screen edge";
// A Wayland session where no panel of the program can take another application's drag.
inline constexpr const char* noDragRoute = "Drags can\u2019t reach Tallowmere in this session";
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

// The folders offered as destinations: the user's pinned ones, chosen in the folder chooser.
inline constexpr const char* pinFolder = "Pin a Folder\u2026";
inline constexpr const char* chooseFolderToPin = "Choose a Folder to Pin";
inline constexpr const char* pinnedFolders = "Pinned Folders";
inline constexpr const char* noPinnedFolders = "No Pinned Folders";
inline constexpr const char* moveUp = "Move Up";
inline constexpr const char* moveDown = "Move Down";
inline constexpr const char* unpin = "Unpin";

// The recent drops, newest first, each with its own items.
inline constexpr const char* recentDrops = "Recent Drops";
inline constexpr const char* noRecentDrops = "No Drops Yet";
inline constexpr const char* revealDrop = "Reveal";
inline constexpr const char* undoDrop = "Undo";
inline constexpr const char* dropUndone = "Undone";
inline constexpr const char* dropNotUndoable = "Cannot be undone";
// strftime patterns of a drop's time: today, and another day.
inline constexpr const char* timeToday = "%H:%M";
inline constexpr const char* timeOtherDay = "%e %b, %H:%M";

// "report.txt → Projects · 14:05"
inline std::string dropTitle(const std::string& name, const std::string& folder,
                             const std::string& time) {
  return name + " \u2192 " + folder + " \u00B7 " + time;
}

// How long the pointer rests before the file manager's folder opens as a card, and a card's
// row opens the next one.
inline constexpr const char* hoverDelay = "Hover Delay";
inline constexpr const char* hoverQuick = "Quick";
inline constexpr const char* hoverNormal = "Normal";
inline constexpr const char* hoverRelaxed = "Relaxed";

// Standard error's line when a state file cannot be read back, after "tallowmere: ".
inline std::string stateFileDamaged(const std::string& name) {
  return "the state file \u201C" + name + "\u201D is damaged and is read as empty";
}
inline std::string stateFileNotSaved(const std::string& name, const std::string& why) {
  return "the state file \u201C" + name + "\u201D could not be saved: " + why;
}

// Standard error's line at launch where no panel of the program can take a drag, after
// "tallowmere: ".
inline constexpr const char* noDragRouteExplained =
    "this session\u2019s compositor offers no way for Tallowmere\u2019s panels to take a drag from "
    "another application, so no edge zone is shown; Undo, Reveal and Recent Drops work from "
    "the tray menu";

// The date of an item just filed, on its card's first row.
inline constexpr const char* justFiled = "Now";

// What a release on the row under the pointer would do, at the row's right end: the item
// moved or copied there, refused because its name is taken there, or refused as a move to
// another volume, which only a copy can reach.
inline constexpr const char* outcomeMove = "Move";
inline constexpr const char* outcomeCopy = "Copy";
inline constexpr const char* outcomeExists = "Exists";
inline constexpr const char* outcomeCopyOnly = "Copy only";

// The command line and the answers to later launches, as the terminal shows them. Reasons are
// one line each, printed after "tallowmere: ".
inline constexpr const char* commandName = "tallowmere";
inline constexpr const char* unknownOption = "unknown option";
inline constexpr const char* unexpectedArgument = "unexpected argument";
inline constexpr const char* oneRequestAtATime = "one request at a time:";
inline constexpr const char* tryHelp = "Try ‘tallowmere --help’ for the options.";
inline constexpr const char* notRunning = "Tallowmere is not running";
inline constexpr const char* noAnswer = "Tallowmere did not answer";
inline constexpr const char* nothingToUndo = "nothing to undo";
inline constexpr const char* nothingToReveal = "nothing to reveal";
inline constexpr const char* revealFailed = "the file manager could not show the last drop";
inline constexpr const char* busyFiling = "a drop or an undo is running; try again once it is done";
inline constexpr const char* notWatching =
    "not watching the file manager: accessibility access is needed first";
inline constexpr const char* nothingToPause =
    "nothing to pause: drags can\u2019t reach Tallowmere in this session";
inline constexpr const char* lastDrop = "Last drop:";
inline constexpr const char* noDrop = "none";
inline constexpr const char* dropUndoable = "(can be undone)";
inline constexpr const char* runsInTray = "Tallowmere runs already, in the panel’s tray.";
inline constexpr const char* itsMenu = "Its menu:";
inline constexpr const char* windowInFront = "Tallowmere runs already; its window is in front.";
inline constexpr const char* itemUnavailable = "(not now)";
inline constexpr const char* helpText =
    "Usage: tallowmere [OPTION]\n"
    "Files a file or folder dragged from the file manager into a deep folder tree, through a\n"
    "cascade of cards that open as the drag rests on a folder.\n"
    "\n"
    "Without an option, starts Tallowmere in the panel’s tray; when it runs already, brings\n"
    "up its setup window when one is due, else prints the state of its menu.\n"
    "\n"
    "  --undo      undo the last drop: a move goes back, a copy goes to the Trash\n"
    "  --reveal    show the last drop’s item in the file manager\n"
    "  --pause     stop opening cards while dragging\n"
    "  --resume    open cards while dragging again\n"
    "  --quit      end Tallowmere, unless a drop or an undo is running\n"
    "  --status    print the status text and the last drop\n"
    "  --version   print the version\n"
    "  -h, --help  print this help\n"
    "\n"
    "The options other than --version and --help ask the running Tallowmere.\n"
    "Exit status: 0 when done; 1 when refused or Tallowmere is not running, with the\n"
    "reason; 2 for a bad option.\n";

// Starting with the desktop session, when its autostart entry cannot be written or removed.
inline constexpr const char* startAtLoginNotChanged = "Start at Login could not be changed.";

// The edge zone: its submenu, the headings of the Destinations card and what a pin tells.
inline constexpr const char* edgeZone = "Edge Zone";
inline constexpr const char* edgeLeft = "Left Edge";
inline constexpr const char* edgeRight = "Right Edge";
inline constexpr const char* edgeTop = "Top Edge";
inline constexpr const char* edgeBottom = "Bottom Edge";
inline constexpr const char* edgeOff = "Off";
inline constexpr const char* pinnedHeading = "Pinned";
inline constexpr const char* recentHeading = "Recent";
inline constexpr const char* openWindowsHeading = "Open Windows";
inline constexpr const char* folderPinned = "Pinned folder";
inline constexpr const char* onlyFoldersPinned = "Only folders can be pinned";

} // namespace tallowmere::message
