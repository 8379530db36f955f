#pragma once

#include "platform/services.h"

#include <string>
#include <string_view>

namespace tallowmere::message {

// The recovery messages of the Accessibility step, exactly as the windows show them.
inline constexpr const char* stillDenied = "macOS still denies access. If Tallowmere is already "
                                           "on, reset its Accessibility entry and allow it again.";
inline constexpr const char* resetting = "Resetting Tallowmere\u2019s Accessibility entry\u2026";
inline constexpr const char* resetFailed = "In Accessibility, remove Tallowmere with \u2212. Click "
                                           "+ and select Tallowmere from Applications.";
inline constexpr const char* resetDone =
    "Turn on Tallowmere in Accessibility. This window will update automatically.";

// The Accessibility step where allowing it switches the desktop's accessibility service on for
// every application of the session.
inline constexpr const char* desktopWideAccessibility =
    "This turns on the desktop\u2019s accessibility service for every application of your "
    "session, so Tallowmere can read the folder under the pointer in the file manager.";

inline constexpr const char* reconnectDesktopWide =
    "Your setup is saved. Check Again turns on the desktop\u2019s accessibility service for every "
    "application of your session, so Tallowmere can read the folder under the pointer in the "
    "file manager.";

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
           " shows its folders to Tallowmere only with this line in ~/.profile. Add it, then "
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

} // namespace tallowmere::message
