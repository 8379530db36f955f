#pragma once

#include "platform/file_system.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

namespace tallowmere {

// Asks the watcher of a copy or a walk before a system call on base + key (+ "/" + name):
// true, with errno set, where it fails the call, which then fails as the call itself would.
// The path is made only when someone watches.
inline bool refused(const TreeWatcher& watcher, TreeCall call, const std::string& base,
                    std::string_view key, std::string_view name = {}) {
  if (!watcher) return false;
  std::string path = base;
  path += key;
  if (!name.empty()) {
    path += '/';
    path += name;
  }
  try {
    watcher(call, path);
  } catch (const std::system_error& error) {
    errno = error.code().value();
    return true;
  }
  return false;
}

} // namespace tallowmere
