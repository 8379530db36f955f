#pragma once

#include <string>

namespace tallowmere {

// Moves the item to the freedesktop Trash. Qt's QFile::moveToTrash is not used: without an
// existing ~/.local/share it moves the item into "files/" under the working folder.
void moveToTrash(const std::string& path);

} // namespace tallowmere
