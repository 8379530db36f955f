#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

// browserOrder of names that are still coming, from a folder being read: every batch of names
// is keyed and sorted as soon as it is complete, and the sorted batches merged, on a few
// threads kept for every sorting of the program, so that little is left to do once the last
// name is in. One thread at a time calls it.
class BrowserSorting {
public:
  BrowserSorting();
  BrowserSorting(const BrowserSorting&) = delete;
  BrowserSorting& operator=(const BrowserSorting&) = delete;
  // Waits for its batches still being sorted.
  ~BrowserSorting();

  // The name is copied.
  void add(std::string_view name);
  // The indices of the names in the order they were added, in the browser's order; once.
  std::vector<std::size_t> order();

private:
  struct Part;
  struct State;
  void seal();

  std::unique_ptr<Part> filling_;
  std::unique_ptr<State> state_;
  std::size_t added_ = 0;
};

// A fresh random UUID in upper-case 8-4-4-4-12 form.
std::string newUuid();

// The byte that the two hex digits at text[at] and text[at + 1] spell; none when there are not
// two hex digits there.
std::optional<char> hexByte(std::string_view text, std::size_t at);

} // namespace tallowmere
