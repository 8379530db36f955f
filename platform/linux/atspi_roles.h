#pragma once

#include <string>
#include <string_view>

namespace tallowmere {

// The role name of the hit resolution's vocabulary for an AT-SPI role name ("push button",
// "table cell"); "AXUnknown" for a role that has no counterpart.
std::string axRole(std::string_view atspiRole);

} // namespace tallowmere
