#pragma once

#include "platform/file_system.h"

#include <string>
#include <vector>

namespace tallowmere {

// Every entry of the open folder but "." and ".."; throws on a failed read.
std::vector<DirectoryEntry> readEntries(int folderFd);

} // namespace tallowmere
