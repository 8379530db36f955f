#pragma once

#include "platform/posix/tree_walk_pool.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Every call of the driver into the program's libraries, kept here alone: when the listing or
// the copy changes its interface, this pair of files is what follows it.
namespace tallowmere::bench::driver {

// The names of the folder as a card shows them, in its order, handed to each one by one.
// Returns how many there were.
std::size_t list(const std::string& folder, const std::function<void(std::string_view)>& each);

// Moves or copies item into the folder `to` inside root, as a drop does.
void transfer(const std::string& item, const std::string& to, const std::string& root, bool move);

// The snapshot that a copy's receipt takes of the tree; returns its number of entries.
std::size_t snapshot(const std::string& tree);

// Snapshot, then the check that an undo makes: a second walk compared with it entry by entry.
// True when they are alike.
bool compare(const std::string& tree);

// The threads that the library's copy and snapshot work on, so that each floor works on as
// many.
inline unsigned copyThreads() {
  return TreeWalkPool::automaticThreads();
}
inline unsigned snapshotThreads() {
  return TreeWalkPool::automaticThreads();
}
// The copy floors run on as many as the copy.
inline unsigned parallelCopyThreads() {
  return copyThreads();
}

} // namespace tallowmere::bench::driver
