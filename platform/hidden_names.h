#pragma once

#include "platform/file_system.h"
#include "platform/url.h"

#include <string>
#include <unordered_set>

namespace tallowmere {

// The names that the desktop's file managers hide in this folder besides those beginning with
// a dot: the lines of its ".hidden" file. None when the folder has no such file or it cannot
// be read.
std::unordered_set<std::string> hiddenNames(FileSystem& fs, const Url& folder);

} // namespace tallowmere
