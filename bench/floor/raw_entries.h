#pragma once

#include "platform/system_error.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace tallowmere::bench::floors {

// Calls each(name, d_type) for every entry of the open folder but "." and "..", by getdents64
// alone: the least any listing can do. Throws std::system_error when the folder cannot be read.
template <class Each> void forEachEntry(int folder, Each each) {
  thread_local std::vector<char> buffer(256 << 10);
  for (;;) {
    const long got = ::syscall(SYS_getdents64, folder, buffer.data(), buffer.size());
    if (got < 0) throwErrno();
    if (got == 0) return;
    for (long at = 0; at < got;) {
      // glibc's dirent64 is the kernel's record, its name cut to the record's length.
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      each(name, entry->d_type);
    }
  }
}

} // namespace tallowmere::bench::floors
