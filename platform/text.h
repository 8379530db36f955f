#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// browserFirst of very many names, each read through nameAt(index) as text ended by a zero
// byte that stays put until this returns; nothing is held per name but its sort key.
std::vector<std::uint32_t> browserFirst(std::size_t size,
                                        const std::function<const char*(std::size_t)>& nameAt,
                                        std::size_t count);

// True when names of ASCII alone are ordered without the collator under the user's collation
// locale: by a table read off the collator and checked against it, which orders them exactly
// as the collator does, at a fraction of its cost. False for a locale whose order of ASCII the
// table cannot follow ("ch" as one letter, punctuation ignored, ...).
bool asciiKeyedPlainly();

// browserOrder of names that are still coming, from a folder being read: every batch of names
// is keyed and sorted as soon as it is complete, on a few threads kept for every sorting of the
// program, so that little is left to do once the last name is in; the sorted batches are
// merged only for the whole order, while the first few come from their heads alone. One
// thread at a time calls it.
class BrowserSorting {
public:
  BrowserSorting();
  BrowserSorting(const BrowserSorting&) = delete;
  BrowserSorting& operator=(const BrowserSorting&) = delete;
  // Waits for its batches still being sorted.
  ~BrowserSorting();

  // The name is copied, and kept for name() until the sorting ends.
  void add(std::string_view name);
  std::size_t size() const { return added_; }
  // The name added as the index-th.
  std::string_view name(std::size_t index) const;
  // Once the last name is in: the indices of the first `count` names of order(), found
  // without merging the rest, which order() may still do afterwards.
  std::vector<std::size_t> first(std::size_t count);
  // The indices of the names in the order they were added, in the browser's order; once.
  std::vector<std::size_t> order();

private:
  struct Part;
  struct State;
  void seal();
  void settle();

  std::unique_ptr<Part> filling_;
  std::vector<std::shared_ptr<const Part>> parts_;
  std::unique_ptr<State> state_;
  std::size_t added_ = 0;
  bool settled_ = false;
};

// A fresh random UUID in upper-case 8-4-4-4-12 form.
std::string newUuid();

// The byte that the two hex digits at text[at] and text[at + 1] spell; none when there are not
// two hex digits there.
std::optional<char> hexByte(std::string_view text, std::size_t at);

} // namespace tallowmere
