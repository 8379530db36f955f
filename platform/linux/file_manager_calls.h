#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// Hands the address to the desktop's handler for its scheme through GIO; false when none took
// it. The handler may be started through the session bus, which is held for good first.
bool openAddress(const std::string& address);

// Asks the file manager on the session bus to show these items selected in a window
// (org.freedesktop.FileManager1 ShowItems); false when there are none, no file manager
// answered within two seconds, or it refused.
bool showItems(const std::vector<std::string>& paths);

// The folders of the file manager's windows on the session bus (the FileManager1 property
// OpenWindowsWithLocations), as local paths, each once, in its order; empty when no file
// manager holds the name, it has no such property, or it did not answer within two seconds.
// Starts no file manager.
std::vector<std::string> openWindowLocations();

// The "file:" address of the folder that holds the item at this absolute path; none when the
// folder's path cannot be one.
std::optional<std::string> containingFolderAddress(const std::string& path);

} // namespace tallowmere
