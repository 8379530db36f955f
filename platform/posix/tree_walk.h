#pragma once

#include "platform/file_system.h"
#include "platform/walked_tree.h"

#include <string>

namespace tallowmere {

// Every entry below the open folder (an O_PATH descriptor will do), each read by its name
// relative to its open folder, hidden ones included, links never entered: a task per folder
// on up to `threads` threads (0: as many as the pool chooses). `path` names the folder for the
// watcher. Throws EntryUnreadable where an entry went between its listing and its reading, the
// listing's error where a folder cannot be read, the first failure of any thread once all
// have stopped.
WalkedTree walkTree(int folder, const std::string& path, unsigned threads,
                    const TreeWatcher& watcher);

} // namespace tallowmere
