#pragma once

#include <string>
#include <vector>

namespace tallowmere::testing {

// This process's environment for a child, each "NAME=value" of `extra` in place of the same
// name's; a bare "NAME" in `extra` leaves that name out.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra);

} // namespace tallowmere::testing
