#pragma once

#include <cstddef>
#include <string>

namespace tallowmere {

// The text of the symbolic link `name` in the open folder (AT_FDCWD and a path work too),
// however long; `hint` is the length to try first. Throws std::system_error.
std::string readLinkAt(int folder, const char* name, std::size_t hint = 256);

} // namespace tallowmere
