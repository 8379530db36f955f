#pragma once

#include "platform/file_system.h"

#include <vector>

namespace tallowmere {

// Every entry of the open folder but "." and "..", handed on one read of the kernel at a
// time; throws on a failed read, or ECANCELED when the sink asks to stop.
void readEntries(int folderFd, EntrySink& sink);
// The same, gathered.
std::vector<DirectoryEntry> readEntries(int folderFd);

} // namespace tallowmere
