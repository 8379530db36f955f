#pragma once

#include <string>

namespace tallowmere {

// Removes a file or a whole tree without following links. Folders we made read-only while
// copying are opened up on the way, since they are ours. Throws on the first failure.
void removeTree(const std::string& path);

} // namespace tallowmere
