#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

namespace tallowmere {

// Configuration files are read on the main thread before the tray icon shows: anything larger
// is not one of ours.
inline constexpr std::size_t configurationLimit = 64 * 1024;

// The whole text of a small regular file; none when it is absent. A file that cannot be read,
// or a FIFO, a device or anything over the limit in its place, counts as absent too, and the
// first such refusal that `told` has not seen is told on standard error.
std::optional<std::string> readConfiguration(const std::string& path, std::atomic<bool>& told,
                                             std::size_t limit = configurationLimit);

} // namespace tallowmere
