#pragma once

#include "platform/file_system.h"

#include <string>

namespace tallowmere {

// Copies a file or a whole tree to the entry `name` of the open folder, which must not exist:
// permissions, access and modification times and extended attributes kept, links copied as links
// and never followed, hard links inside the tree kept linked, holes of sparse files kept, files
// of file systems that may misreport sizes read to their end. A folder's times are set once its
// own entries are made, its permissions once its whole subtree is. A copied folder itself is left
// open to its owner; returns the permissions it is to get and, for a folder, the status of every
// entry below it as the copy left it, read from the entry's descriptor (or its folder's) once
// nothing more changes it.
//
// A tree is copied a folder per task on up to `threads` threads (0: as many as the pool
// chooses). `path` names the copy for the watcher, which hears each call with the path of the
// entry it makes. Throws CopyIntoItself where the tree holds the open folder, std::system_error
// on the first other failure of any thread, once all have stopped, and leaves what it made so
// far for the caller to remove.
Copied copyTree(const std::string& from, int toFolder, const std::string& name,
                const std::string& path, unsigned threads, const TreeWatcher& watcher);

// From now on every copy of the process, running or to come, throws ECANCELED at its next
// entry or chunk of data: the program is ending.
void cancelCopies();
// Lets copies run again.
void resumeCopies();

} // namespace tallowmere
