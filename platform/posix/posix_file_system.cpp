#include "platform/posix/posix_file_system.h"

#include "platform/posix/directory_reading.h"
#include "platform/posix/file_contents.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/folder_pinning.h"
#include "platform/posix/gio_trash.h"
#include "platform/posix/link_target.h"
#include "platform/posix/staging_folders.h"
#include "platform/posix/staging_journal.h"
#include "platform/posix/statx_status.h"
#include "platform/posix/tree_copy.h"
#include "platform/posix/tree_removal.h"
#include "platform/posix/tree_walk.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tallowmere {
namespace {

bool knowsMountRoot(const struct statx& x) {
  return (x.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
}

FileDescriptor openForReading(const std::string& path, int flags) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) return FileDescriptor(fd);
    if (errno != EINTR) throwErrno();
  }
}

} // namespace

namespace {

FileStatus statusAt(int folder, const std::string& name, int flags) {
  struct statx x {};
  if (::statx(folder, name.c_str(), flags | AT_SYMLINK_NOFOLLOW, statusMask, &x) != 0) throwErrno();
  FileStatus status = fromStatx(x);
  if (!knowsMountRoot(x) && S_ISDIR(x.stx_mode)) {
    // Older kernels: a folder on another device than its parent is a mount root.
    struct statx parent {};
    const std::string up = name.empty() ? ".." : name + "/..";
    if (::statx(folder, up.c_str(), 0, STATX_INO, &parent) == 0)
      status.mountRoot = (x.stx_ino == parent.stx_ino && x.stx_dev_major == parent.stx_dev_major &&
                          x.stx_dev_minor == parent.stx_dev_minor) ||
                         parent.stx_dev_major != x.stx_dev_major ||
                         parent.stx_dev_minor != x.stx_dev_minor;
  }
  return status;
}

} // namespace

FileStatus PosixFileSystem::status(const std::string& path) {
  return statusAt(AT_FDCWD, path, 0);
}

FileStatus PosixFileSystem::status(const PinnedFolder& folder, const std::string& name) {
  return statusAt(folder.descriptor(), name, name.empty() ? AT_EMPTY_PATH : 0);
}

bool PosixFileSystem::exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

std::string PosixFileSystem::linkTarget(const std::string& path) {
  return readLinkAt(AT_FDCWD, path.c_str());
}

std::vector<DirectoryEntry> PosixFileSystem::list(const std::string& path) {
  const auto folder = openForReading(path, O_RDONLY | O_DIRECTORY);
  return readEntries(folder.get());
}

void PosixFileSystem::scan(const std::string& path, EntrySink& sink) {
  const auto folder = openForReading(path, O_RDONLY | O_DIRECTORY);
  readEntries(folder.get(), sink);
}

std::vector<DirectoryEntry> PosixFileSystem::list(const PinnedFolder& folder) {
  const int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno();
  return readEntries(FileDescriptor(fd).get());
}

std::string PosixFileSystem::read(const std::string& path, std::size_t limit) {
  return readUpTo(openForReading(path, O_RDONLY | O_NOFOLLOW).get(), limit);
}

PinnedFolder PosixFileSystem::pin(const std::string& path) {
  auto folder = pinFolder(path);
  return PinnedFolder(folder.release(), path);
}

PinnedFolder PosixFileSystem::pin(const PinnedFolder& folder, const std::string& name) {
  const int fd = ::openat(folder.descriptor(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throwErrno();
  PinnedFolder pinned(fd, folder.pathOf(name));
  struct stat status {};
  if (::fstat(fd, &status) != 0) throwErrno();
  if (S_ISLNK(status.st_mode)) throwErrno(ELOOP);
  if (!S_ISDIR(status.st_mode)) throwErrno(ENOTDIR);
  return pinned;
}

void PosixFileSystem::makeFolder(const PinnedFolder& in, const std::string& name,
                                 unsigned permissions) {
  if (::mkdirat(in.descriptor(), name.c_str(), permissions) != 0) throwErrno();
  // The umask may have taken bits away; the folder must have exactly these.
  if (::fchmodat(in.descriptor(), name.c_str(), permissions, 0) != 0) {
    const int error = errno;
    ::unlinkat(in.descriptor(), name.c_str(), AT_REMOVEDIR);
    throwErrno(error);
  }
}

Copied PosixFileSystem::copy(const std::string& from, const PinnedFolder& in,
                             const std::string& name, const TreeWatcher& watcher) {
  return copyTree(from, in.descriptor(), name, in.pathOf(name), treeThreads_, watcher);
}

WalkedTree PosixFileSystem::walk(const PinnedFolder& folder, const TreeWatcher& watcher) {
  return walkTree(folder.descriptor(), folder.path(), treeThreads_, watcher);
}

void PosixFileSystem::setPermissions(const PinnedFolder& folder, unsigned permissions) {
  // A pin cannot change permissions itself; the folder opened through it is the same folder.
  const int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != EACCES) throwErrno();
    // No search permission for us: the kernel's own name of the pinned descriptor.
    const std::string self = "/proc/self/fd/" + std::to_string(folder.descriptor());
    if (::chmod(self.c_str(), permissions) != 0) throwErrno();
    return;
  }
  const FileDescriptor opened(fd);
  if (::fchmod(opened.get(), permissions) != 0) throwErrno();
}

bool PosixFileSystem::writable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

void PosixFileSystem::remove(const PinnedFolder& in, const std::string& name) {
  removeTree(in.descriptor(), name);
}

void PosixFileSystem::renameExclusive(const std::string& from, const PinnedFolder& to,
                                      const std::string& name) {
  renameNoReplace(AT_FDCWD, from, to.descriptor(), name);
}

void PosixFileSystem::renameExclusive(const PinnedFolder& fromFolder, const std::string& fromName,
                                      const PinnedFolder& to, const std::string& name) {
  renameNoReplace(fromFolder.descriptor(), fromName, to.descriptor(), name);
}

namespace {

// Where the staging journal lives; none (nothing recorded, nothing found) without a home.
std::string journalFolder(PosixFileSystem& fs) {
  try {
    return stateFolder(fs.home());
  } catch (const std::system_error&) {
    return "";
  }
}

} // namespace

PinnedFolder PosixFileSystem::makeStaging(const PinnedFolder& in, const std::string& name) {
  const std::string path = in.pathOf(name);
  auto held = makeHeldFolder(in.descriptor(), path, name, journalFolder(*this));
  return PinnedFolder(held.release(), path);
}

void PosixFileSystem::removeStaging(const PinnedFolder& in, const std::string& name) {
  removeHeldFolder(in.descriptor(), in.pathOf(name), name, journalFolder(*this));
}

void PosixFileSystem::removeLeftovers(const PinnedFolder& in) {
  removeLeftoversIn(in.descriptor(), journalFolder(*this));
}

void PosixFileSystem::removeLeftovers() {
  removeAllLeftovers(journalFolder(*this));
}

void PosixFileSystem::cancelCopies() {
  tallowmere::cancelCopies();
}

void PosixFileSystem::trash(const std::string& path) {
  moveToTrash(path);
}

std::string PosixFileSystem::home() {
  if (!home_) throwErrno(ENOENT);
  return *home_;
}

} // namespace tallowmere
