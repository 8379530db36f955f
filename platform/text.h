#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// True when the two texts are equal once both are normalised; bytes that are not UTF-8 are
// compared as they are.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The order in which the desktop's file browser shows these names under the user's collation
// locale (LC_ALL, LC_COLLATE, LANG): case set aside, accents heeded, runs of digits by value,
// names that compare the same kept in their given order. Returns the indices of names in that
// order.
std::vector<std::size_t> browserOrder(const std::vector<std::string_view>& names);

// The indices of the first `count` names of browserOrder(names), in that order, found without
// ordering the rest.
std::vector<std::size_t> browserFirst(const std::vector<std::string_view>& names,
                                      std::size_t count);

// A fresh random UUID in upper-case 8-4-4-4-12 form.
std::string newUuid();

} // namespace tallowmere
