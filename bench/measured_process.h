#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallowmere::bench {

// One whole run of a program: from before its fork to after its exit was reaped.
struct ProcessRun {
  double seconds = 0;
  std::int64_t maxRss = 0; // bytes, as wait4 reports the child's largest resident set
};

// A child made by fork starts with its parent's resident set, and the kernel counts that in
// the child's maximum; so every program is run from a small process forked at start, under
// LC_ALL=C.UTF-8, its output sent to /dev/null. Call this first in main, before anything grows.
void startProcessProbe();

// Runs a program found on PATH (or by its path) that way and waits for it; throws unless it
// exits with status 0.
ProcessRun runMeasured(const std::vector<std::string>& command);

} // namespace tallowmere::bench
