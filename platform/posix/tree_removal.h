#pragma once

#include <string>

namespace tallowmere {

// Removes the entry name of the open folder, a file or a whole tree, without following links,
// through descriptors only. Folders we made read-only while
// copying are opened up on the way, since they are ours. Throws on the first failure.
void removeTree(int folder, const std::string& name);
// Removes everything inside the open folder, the same way, and leaves the folder itself.
void removeFolderContents(int folder);

} // namespace tallowmere
