#pragma once

#include "platform/element_tree.h"
#include "tests/x/x_session.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tallowmere::testing {

// A point inside each of the wanted items of the file manager's window, found as the program
// finds them: through the accessibility tree, by the location each element under a point
// stands for. The middle of the first run of hits on a line of the scan; the scan ends on the
// line where the last item was found, or when the tree's clock reaches `until`: a busy file
// manager on a small machine answers slowly, and every call is cut short there.
std::map<std::string, std::pair<int, int>> items(ElementTree& tree, const ShownWindow& window,
                                                 const std::vector<std::string>& wanted,
                                                 double until, bool first = false);

} // namespace tallowmere::testing
