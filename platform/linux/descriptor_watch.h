#pragma once

#include <functional>
#include <memory>

namespace tallowmere {

// Calls `readable` on the main thread whenever the file descriptor has data to read, until the
// returned handle is destroyed, and never after; the handle may be destroyed from within
// `readable`. Null when the descriptor cannot be watched. The loop of the program supplies it.
using DescriptorWatch =
    std::function<std::shared_ptr<void>(int fd, std::function<void()> readable)>;

} // namespace tallowmere
