#pragma once

#include "platform/file_system.h"

#include <vector>

namespace tallowmere {

// Every entry of the open folder but "." and "..", in the kernel's order. A folder bigger than
// one read of the kernel has its entries taken by a thread of the work pool, one at a time and
// in order, while the calling thread reads on; the sink may be asked whether it is cancelled
// meanwhile. Throws on a failed read, what the sink threw, or ECANCELED when the sink asks to
// stop; nothing is taken once it returns.
void readEntries(int folderFd, EntrySink& sink);
// The same, gathered.
std::vector<DirectoryEntry> readEntries(int folderFd);

} // namespace tallowmere
