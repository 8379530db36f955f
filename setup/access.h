#pragma once

#include "platform/loop.h"
#include "platform/services.h"

#include <functional>
#include <vector>

namespace tallowmere {

// The serial queue on which the folder test runs.
inline constexpr const char* folderAccessQueue = "app.tallowmere.mac.folder-access";

// Tests the user's folder on the queue and answers once, on the main queue: granted when it
// can be read and written (an empty folder can), absent when nothing is at its path, refused
// when the user has no such folder or it cannot be read or written. Returns at once; the loop
// and services must outlive the work.
void folderAccessTest(Loop& loop, Services& services, Queue& queue, UserFolder folder,
                      std::function<void(FolderAccess)> completion);

// Removes the program's accessibility decision through the services on the global queue and
// answers once, on the main queue: true when it was removed. Returns at once; the loop and
// services must outlive the work.
void accessibilityReset(Loop& loop, Services& services, std::function<void(bool)> completion);

// Asks the services on the global queue for the file managers that show no accessible tree,
// and answers once, on the main queue. Returns at once; the loop and services must outlive
// the work.
void fileManagerLook(Loop& loop, Services& services,
                     std::function<void(std::vector<UnreadableFileManager>)> completion);

// Restarts the file manager of this name through the services on the global queue, and
// answers once, on the main queue: true when it was started again. Returns at once; the loop
// and services must outlive the work.
void fileManagerRestart(Loop& loop, Services& services, std::string name,
                        std::function<void(bool)> completion);

} // namespace tallowmere
