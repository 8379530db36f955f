#pragma once

#include "platform/services.h"

#include <string>
#include <string_view>

namespace tallowmere::message {

// The recovery messages of the Accessibility step, exactly as the windows show them.
inline constexpr const char* stillDenied =
    "The accessibility service still denies access. If the desktop\u2019s accessibility switch "
    "is already on, reset Tallowmere\u2019s Accessibility entry and allow it again.";
inline constexpr const char* resetting = "Resetting Tallowmere\u2019s Accessibility entry\u2026";
inline constexpr const char* resetFailed =
    "The reset did not work. Turn the desktop\u2019s accessibility switch off and on again, then "
    "choose Check Again.";
inline constexpr const char* resetDone =
    "Turn on the desktop\u2019s accessibility switch. This window will update automatically.";

// The Accessibility step where allowing it switches the desktop's accessibility service on for
// every application of the session.
inline constexpr const char* desktopWideAccessibility =
    "This turns on the desktop\u2019s accessibility service for every application of your "
    "session, so Tallowmere can read the folder under the pointer in the file manager.";

inline constexpr const char* reconnectDesktopWide =
    "Your setup is saved. Check Again turns on the desktop\u2019s accessibility service for every "
    "application of your session, so Tallowmere can read the folder under the pointer in the "
    "file manager.";

// The steps: their titles, as the permission list and the folder screens name them, and what
// each asks for.
inline constexpr const char* accessibilityTitle = "Accessibility";
inline constexpr const char* desktopTitle = "Desktop";
inline constexpr const char* documentsTitle = "Documents";
inline constexpr const char* downloadsTitle = "Downloads";
inline constexpr const char* readyTitle = "Ready";
inline constexpr const char* accessibilityExplanation =
    "Turn on the desktop\u2019s accessibility switch (assistive technologies) so Tallowmere can "
    "identify the folder under your pointer in the file manager while you drag.";
inline constexpr const char* desktopExplanation =
    "Allow Desktop access to file screenshots and other items in folders on your desktop.";
inline constexpr const char* documentsExplanation =
    "Allow Documents access to browse project folders and drop files into them.";
inline constexpr const char* downloadsExplanation =
    "Allow Downloads access to sort files as soon as you download them.";
inline constexpr const char* readyExplanation =
    "Drag a file or folder over a folder in the file manager. Pause, slide into the menu, then "
    "release on a subfolder or the blank strip at the top.";
inline constexpr const char* readyAtEdgeExplanation =
    "Drag a file or folder to the edge zone at the side of the screen. Walk down the cards that "
    "open beside it, then release on a folder.";
inline constexpr const char* readyWithoutDragsExplanation =
    "Drags can\u2019t reach Tallowmere in this session. Its menu in the panel still reveals and "
    "undoes your drops.";

// The setup window.
inline constexpr const char* setUpWindow = "Set up Tallowmere";
inline constexpr const char* setupComplete = "Setup complete";
inline std::string stepOf(int step, int steps) {
  return "Step " + std::to_string(step) + " of " + std::to_string(steps);
}
inline std::string stepOfFour(int step) {
  return stepOf(step, 4);
}
inline constexpr const char* welcome = "Welcome to Tallowmere.";
inline std::string greeting(const std::string& firstName) {
  return "Hi, " + firstName + ".";
}
inline constexpr const char* desktopGreeting = "Start with your desktop.";
inline constexpr const char* documentsGreeting = "Next, your documents.";
inline constexpr const char* downloadsGreeting = "One last folder.";
inline constexpr const char* nicelyFiled = "Nicely filed.";
inline constexpr const char* tryADropTitle = "Try a drop in the file manager.";
inline constexpr const char* readyToFile = "You're ready to file.";
inline constexpr const char* droppedBody =
    "Your drop landed in its folder. Use the folder icon in the panel to reveal it or undo the "
    "last drop.";
inline constexpr const char* practiceBody =
    "Drag Sample.txt or Sample Folder over Clients. Follow Juniper Studio \u2192 2026 \u2192 "
    "Invoices and release.";
inline constexpr const char* practiceAtEdgeBody =
    "Drag Sample.txt or Sample Folder to the edge zone. Under Open Windows, follow its folder "
    "\u2192 Clients \u2192 Juniper Studio \u2192 2026 \u2192 Invoices and release.";
inline constexpr const char* alwaysCopy = "Always Copy";
inline constexpr const char* livesInThePanel =
    "Tallowmere lives in the panel. Click its folder icon for Reveal Last Drop and Undo.";
inline std::string skippedAccess(const std::string& folders) {
  return "Skipped access to " + folders +
         ". Revisit Permissions in the panel\u2019s tray at any "
         "time.";
}
inline constexpr const char* skippedStatus = "Skipped";
inline constexpr const char* allowedStatus = "Allowed";
inline constexpr const char* needsAccess = "Needs access";
inline constexpr const char* waitingForDesktop = "Waiting for the desktop";
inline constexpr const char* upNext = "Up next";
inline constexpr const char* privacyNote =
    "Tallowmere never uploads your files or records keystrokes.";
inline constexpr const char* tryADrop = "Try a drop";
inline constexpr const char* openAnotherTest = "Open another test";
inline constexpr const char* finishSetup = "Finish setup";
inline constexpr const char* skipFolder = "Skip this folder";
inline constexpr const char* openSettings = "Open Settings";
inline constexpr const char* checkAgainOnStep = "Check again";
inline constexpr const char* allowAccess = "Allow access";
inline constexpr const char* allowAccessibility = "Allow Accessibility";

// The Accessibility buttons and the question before a reset.
inline constexpr const char* resetAccessAsk = "Reset Access\u2026";
inline constexpr const char* checkAgain = "Check Again";
inline constexpr const char* resetQuestion = "Reset Tallowmere\u2019s Accessibility access?";
inline constexpr const char* resetExplained =
    "This removes only Tallowmere\u2019s Accessibility decision. You\u2019ll need to allow it "
    "again. Folder permissions stay unchanged.";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* resetAccess = "Reset Access";

// The reconnect window.
inline constexpr const char* reconnectWindow = "Reconnect Tallowmere";
inline constexpr const char* reconnectAsks =
    "Your setup is saved. Turn on the desktop\u2019s accessibility switch. If it\u2019s already "
    "on, choose Reset Access and allow this version again.";
inline std::string checkingFolder(const std::string& folder) {
  return "Checking " + folder + "\u2026";
}
inline std::string checkingFolderBody(const std::string& folder) {
  return "If the desktop asks, allow access to " + folder +
         ". Tallowmere skips folders you\u2019ve already allowed.";
}
inline std::string allowAccessTo(const std::string& folder) {
  return "Allow access to " + folder;
}
inline std::string folderDeniedBody(const std::string& folder) {
  return "Make " + folder +
         " readable for your user (Properties \u2192 Permissions in the file manager), then "
         "return here. You can also skip this folder.";
}

// Where the desktop works otherwise: one accessibility switch for every application and no
// decision of the program's own to reset, no folder decisions but the folders' own
// permissions, and file managers that show their windows to assistive technologies only as
// they were started.

// The Accessibility step's re-check without trust, where there is nothing to reset.
inline constexpr const char* stillOff = "The desktop\u2019s accessibility service is still off. "
                                        "Turn on its assistive technologies, then choose Check "
                                        "Again.";
// The reconnect window's Accessibility screen where the system asks, but keeps nothing to
// reset.
inline constexpr const char* reconnectWithoutReset =
    "Your setup is saved. Allow Tallowmere in the desktop\u2019s accessibility settings, then "
    "choose Check Again.";

// A folder step's explanation where the folders' own permissions decide.
inline std::string folderExplanation(UserFolder folder) {
  switch (folder) {
  case UserFolder::desktop:
    return "Tallowmere checks that it can read and write your Desktop folder, to file "
           "screenshots and other items in folders on your desktop.";
  case UserFolder::documents:
    return "Tallowmere checks that it can read and write your Documents folder, to browse "
           "project folders and drop files into them.";
  case UserFolder::downloads:
    return "Tallowmere checks that it can read and write your Downloads folder, to sort files "
           "as soon as you download them.";
  }
  return "";
}

// The reconnect window's folder screen while the folder is checked.
inline std::string folderChecking(std::string_view folder) {
  return "Tallowmere checks that your account can read and write the " + std::string(folder) +
         " folder.";
}

// A folder that the user's account cannot read or write.
inline std::string folderRefused(std::string_view folder, bool canSkip) {
  return "Your account can\u2019t read and write the " + std::string(folder) +
         " folder. Allow it in the folder\u2019s Properties \u2192 Permissions in the file "
         "manager, then check again." +
         (canSkip ? " You can also skip this folder." : "");
}

// The permission list's status of a folder that is not there.
inline constexpr const char* noFolder = "No folder";

// A file manager that shows Tallowmere nothing, and the way out.
inline std::string fileManagerNote(const UnreadableFileManager& manager) {
  if (!manager.missingSetting.empty())
    return manager.name +
           " shows its folders to Tallowmere only with this line in ~/.xsessionrc. Add it, then "
           "log out and in again:\nexport " +
           manager.missingSetting;
  const std::string started = manager.name +
                              " started before the accessibility service was on, so Tallowmere "
                              "can\u2019t see its folders yet. ";
  if (manager.restartable) return started + "Restart " + manager.name + " to finish.";
  return started + "Quit " + manager.name + " and start it again to finish.";
}

// The button that does it.
inline std::string restartButton(std::string_view name) {
  return "Restart " + std::string(name);
}
// Starting with the desktop session: the switch of the ready card and the tray menu's item.
inline constexpr const char* startAtLogin = "Start at Login";

} // namespace tallowmere::message
