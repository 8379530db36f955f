#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallowmere::bench {

// Runs a program found on PATH, its output sent to /dev/null, and waits for it; throws unless
// it exits with status 0.
void runPeer(const std::vector<std::string>& command);

// A child made by vfork or fork starts with its parent's resident set, and the kernel counts
// that in the child's maximum; so peers are measured from a small process forked at start.
// Call this first in main, before anything grows.
void startRssProbe();

// The maximum resident set, in bytes, of one run of the program (as runPeer runs it).
std::int64_t peerMaxRss(const std::vector<std::string>& command);

} // namespace tallowmere::bench
