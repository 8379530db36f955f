#pragma once

#include "platform/loop.h"
#include "platform/services.h"

#include <array>
#include <functional>
#include <string_view>

namespace tallowmere {

// The serial queue on which the folder test runs.
inline constexpr const char* folderAccessQueue = "app.tallowmere.mac.folder-access";

// The tool that removes the program's Accessibility decision, and its arguments: always this
// identifier, whatever the running program calls itself.
inline constexpr const char* resetTool = "/usr/bin/tccutil";
inline constexpr std::array<std::string_view, 3> resetArguments{"reset", "Accessibility",
                                                                "app.tallowmere.mac"};

// The system settings panes of the Accessibility list and of the Files & Folders list.
inline constexpr const char* accessibilitySettings =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr const char* filesAndFoldersSettings =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders";

// Reads the first entry of the user's folder on the queue and answers once, on the main
// queue: true when it could be read (an empty folder can), false when the user has no such
// folder or it cannot be read. Returns at once; the loop and services must outlive the work.
void folderAccessTest(Loop& loop, Services& services, Queue& queue, UserFolder folder,
                      std::function<void(bool)> completion);

// Runs the reset tool on the global queue and answers once, on the main queue: true when it
// exited with status 0, false when it could not be started or failed. Returns at once; the
// loop and services must outlive the work.
void accessibilityReset(Loop& loop, Services& services, std::function<void(bool)> completion);

} // namespace tallowmere
