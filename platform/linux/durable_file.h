#pragma once

#include <string>

namespace tallowmere {

// Puts the text in place of the file at this path, its folder made first: written whole beside
// it, synced and renamed over it, so that neither a crash nor a power cut ever leaves half of
// it. Readable by the user alone. Throws std::system_error when any of it fails, and then
// leaves the file as it was.
void replaceFile(const std::string& path, const std::string& text);

} // namespace tallowmere
