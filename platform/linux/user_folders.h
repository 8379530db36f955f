#pragma once

#include "platform/services.h"

#include <optional>
#include <string>

namespace tallowmere {

// The user's folder of this kind as xdg-user-dir tells it: the entry of `userDirs`, the text
// of user-dirs.dirs (none without one), else ~/Desktop for the desktop and the home folder for
// the others; none without a home folder. An entry's $HOME is `home`.
std::optional<std::string> xdgUserFolder(UserFolder folder,
                                         const std::optional<std::string>& userDirs,
                                         const std::optional<std::string>& home);

} // namespace tallowmere
