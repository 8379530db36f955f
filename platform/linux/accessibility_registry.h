#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tallowmere {

// The processes that have an application on the accessibility bus, as its registry lists them
// and its daemon knows their owners: the bus whose address the launcher (org.a11y.Bus) on the
// session bus at `sessionAddress` gives, the session's own when that is empty. None when the
// launcher, the bus or the registry does not answer within a second each. Any thread.
std::optional<std::set<std::int32_t>>
accessibilityApplications(const std::string& sessionAddress = {});

} // namespace tallowmere
