#pragma once

#include "platform/file_system.h"
#include "tests/support/tree_image.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace tallowmere::testing {

// One operation that the sweep runs again and again, each time on a fresh fixture, failing
// one call after another through the seam.
struct SweepSubject {
  std::string name;
  // Makes the fixture inside an empty folder.
  std::function<void(const std::string& folder)> build;
  // The operation, on the fixture, through fs; it may throw.
  std::function<void(FileSystem& fs, const std::string& folder)> run;
  // What the fixture must hold after the operation succeeded; a failure must leave it as
  // it was built.
  std::function<TreeImage(const TreeImage& built)> success;
  // The threads of each copy and walk of a tree; 0: as many as they choose.
  unsigned threads = 0;
};

inline void PrintTo(const SweepSubject& subject, std::ostream* out) {
  *out << subject.name;
}

struct SweepReport {
  std::size_t calls = 0; // file-system calls of one undisturbed run
  std::size_t runs = 0;  // disturbed runs
  std::size_t failures = 0;
  std::size_t successes = 0;
  std::size_t tracesLeft = 0; // staging folders left because their own removal was failed
};

// Runs the subject once to count its calls, those inside copies and walks included, then for
// every call k: fails k with EIO, ENOSPC and EACCES; fails every call from k on; and, for a
// copy or a removal, lets k do its work and then fail. Calls are counted in the order they
// come, from whichever thread: on several threads the k-th is not always the same call, and
// each run checks that whichever it was left the tree right. After each run the fixture must
// match the outcome that the caller was told, and no staging folder may remain unless it was
// its own removal that was failed.
SweepReport sweep(const SweepSubject& subject);

} // namespace tallowmere::testing
