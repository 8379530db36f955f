#pragma once

#include <string>

namespace tallowmere {

// Copies a file or a whole tree to the entry `name` of the open folder, which must not exist:
// permissions, access and modification times and extended attributes kept, links copied as links
// and never followed, hard links inside the tree kept linked, holes of sparse files kept, files
// read to their end whatever size they report. A copied folder itself is left open to its owner;
// returns the permissions it is to get. Throws CopyIntoItself where the tree holds the open folder,
// std::system_error on the first other failure, and leaves what it made so far for the caller to
// remove.
unsigned copyTree(const std::string& from, int toFolder, const std::string& name);

// From now on every copy of the process, running or to come, throws ECANCELED at its next
// entry or chunk of data: the program is ending.
void cancelCopies();
// Lets copies run again.
void resumeCopies();

} // namespace tallowmere
