#include "platform/posix/directory_reading.h"

#include "platform/system_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace tallowmere {
namespace {

DirectoryEntry::Kind kindOf(unsigned char type) {
  switch (type) {
  case DT_DIR:
    return DirectoryEntry::Kind::directory;
  case DT_REG:
    return DirectoryEntry::Kind::regular;
  case DT_LNK:
    return DirectoryEntry::Kind::symlink;
  case DT_UNKNOWN:
    return DirectoryEntry::Kind::unknown;
  default:
    return DirectoryEntry::Kind::other;
  }
}

} // namespace

void readEntries(int folderFd, EntrySink& sink) {
  // getdents64 with a large buffer: a big folder costs a few dozen calls, not thousands.
  constexpr std::size_t bufferSize = 256 * 1024;
  const auto buffer = std::make_unique<std::uint64_t[]>(bufferSize / sizeof(std::uint64_t));
  for (;;) {
    if (sink.cancelled()) throwErrno(ECANCELED);
    const long got = ::syscall(SYS_getdents64, folderFd, buffer.get(), bufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (got == 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(
          reinterpret_cast<const char*>(buffer.get()) + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      sink.take(std::string_view(name), kindOf(entry->d_type));
    }
  }
}

std::vector<DirectoryEntry> readEntries(int folderFd) {
  struct Gathered final : EntrySink {
    std::vector<DirectoryEntry> entries;
    void take(std::string_view name, DirectoryEntry::Kind kind) override {
      entries.push_back({std::string(name), kind});
    }
  } gathered;
  readEntries(folderFd, gathered);
  return std::move(gathered.entries);
}

} // namespace tallowmere
