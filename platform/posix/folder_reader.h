#pragma once

#include "platform/system_error.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tallowmere {

// Calls visit(name, d_type) for every entry of what one getdents64 call put in the buffer, but
// "." and "..".
template <class Visit> void visitEntries(const void* buffer, long got, Visit&& visit) {
  const char* bytes = static_cast<const char*>(buffer);
  for (long at = 0; at < got;) {
    const auto* entry = reinterpret_cast<const struct dirent64*>(bytes + at);
    at += entry->d_reclen;
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    visit(std::string_view(name), entry->d_type);
  }
}

// Reads folders with getdents64 into one buffer kept from folder to folder, and hands on each
// entry's name and type as the kernel gave them: one reader per thread of a walk, no string
// made per entry, no buffer cleared per folder.
class FolderReader {
public:
  // Calls visit(name, d_type) for every entry of the open folder but "." and ".."; throws
  // std::system_error on a failed read.
  template <class Visit> void read(int folder, Visit&& visit) {
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint64_t[]>(words);
    for (;;) {
      const long got =
          ::syscall(SYS_getdents64, folder, buffer_.get(), words * sizeof(std::uint64_t));
      if (got < 0) {
        if (errno == EINTR) continue;
        throwErrno();
      }
      if (got == 0) return;
      visitEntries(buffer_.get(), got, visit);
    }
  }

private:
  static constexpr std::size_t words = 64 * 1024 / sizeof(std::uint64_t);
  std::unique_ptr<std::uint64_t[]> buffer_;
};

} // namespace tallowmere
