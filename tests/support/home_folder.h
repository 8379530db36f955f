#pragma once

#include <optional>
#include <string>

namespace tallowmere::testing {

// The user's home folder as the session's services tell it, for a file system that needs one.
std::optional<std::string> sessionHomeFolder();

} // namespace tallowmere::testing
