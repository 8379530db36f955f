#include "platform/posix/tree_removal.h"

#include "platform/posix/directory_reading.h"
#include "platform/posix/file_descriptor.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {
namespace {

FileDescriptor openFolder(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return FileDescriptor(fd);
  if (errno != EACCES) throwErrno();
  // Never through a link: one swapped in meanwhile is refused, not followed.
  if (::fchmodat(parent, name, 0700, AT_SYMLINK_NOFOLLOW) != 0) throwErrno(EACCES);
  const int again = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (again < 0) throwErrno();
  return FileDescriptor(again);
}

} // namespace

void removeFolderContents(int folder) {
  bool opened = false;
  for (const auto& entry : readEntries(folder)) {
    bool isFolder = entry.kind == DirectoryEntry::Kind::directory;
    if (entry.kind == DirectoryEntry::Kind::unknown) {
      struct stat status {};
      if (::fstatat(folder, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
      isFolder = S_ISDIR(status.st_mode);
    }
    if (isFolder) removeFolderContents(openFolder(folder, entry.name.c_str()).get());
    for (;;) {
      if (::unlinkat(folder, entry.name.c_str(), isFolder ? AT_REMOVEDIR : 0) == 0) break;
      if (errno != EACCES || opened) throwErrno();
      // A read-only folder of the copy: open it to its owner and try once more.
      if (::fchmod(folder, 0700) != 0) throwErrno(EACCES);
      opened = true;
    }
  }
}

void removeTree(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
  if (S_ISDIR(status.st_mode)) removeFolderContents(openFolder(folder, name.c_str()).get());
  if (::unlinkat(folder, name.c_str(), S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) != 0)
    throwErrno();
}

} // namespace tallowmere
