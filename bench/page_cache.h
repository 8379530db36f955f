#pragma once

#include <optional>
#include <string>

namespace tallowmere::bench {

// Why cold runs cannot be had here, or none when they can: the whole page, dentry and inode
// cache is dropped before each, which takes root and a writable /proc/sys/vm/drop_caches.
// A file's data pages alone could be dropped without it (posix_fadvise), but a listing or a
// walk reads folders and inodes, which nothing short of drop_caches evicts.
std::optional<std::string> coldUnavailable();

// Says no to cold runs from now on: the user asked for warm ones only.
void refuseCold(const std::string& reason);

// Writes everything back, then drops the clean caches; throws std::system_error on failure.
void dropCaches();

} // namespace tallowmere::bench
