#pragma once

#include "platform/element_tree.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tallowmere {

// The role of the hit resolution's vocabulary for an AT-SPI role name ("push button",
// "table cell"); Role::unknown for a role that has no counterpart.
Role axRole(std::string_view atspiRole);

// The AT-SPI role name of a role number (GetRole), as the protocol names it; empty for the
// roles that nothing here reads. The toolkits' own GetRoleName texts differ (GTK 4 says
// "group" for a panel), the numbers do not.
std::string_view atspiRoleName(std::uint32_t role);

} // namespace tallowmere
