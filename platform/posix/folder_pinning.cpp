#include "platform/posix/folder_pinning.h"

#include "platform/system_error.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tallowmere {
namespace {

constexpr int pinFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

} // namespace

FileDescriptor pinFolderByWalk(const std::string& path) {
  if (path.empty() || path.front() != '/') throwErrno(EINVAL);
  FileDescriptor folder(::open("/", pinFlags));
  if (!folder) throwErrno();
  std::size_t at = 1;
  while (at < path.size()) {
    auto end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) {
      const std::string name = path.substr(at, end - at);
      // O_PATH with O_NOFOLLOW opens a link itself, so that fstat tells it apart.
      const int next = ::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) throwErrno();
      folder = FileDescriptor(next);
      struct stat status {};
      if (::fstat(folder.get(), &status) != 0) throwErrno();
      if (S_ISLNK(status.st_mode)) throwErrno(ELOOP);
      if (!S_ISDIR(status.st_mode)) throwErrno(ENOTDIR);
    }
    at = end + 1;
  }
  return folder;
}

FileDescriptor pinFolder(const std::string& path) {
  struct open_how how {};
  how.flags = pinFlags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
    if (errno == EINTR || errno == EAGAIN) continue;
    if (errno == ENOSYS) return pinFolderByWalk(path);
    throwErrno();
  }
}

void renameByLink(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  struct stat status {};
  if (::fstatat(fromFolder, from.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
  // A folder cannot be hard-linked: there is no safe way without the flag, so refuse.
  if (!S_ISREG(status.st_mode)) throwErrno(EINVAL);
  if (::linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) throwErrno();
  if (::unlinkat(fromFolder, from.c_str(), 0) != 0) {
    const int error = errno;
    ::unlinkat(toFolder, to.c_str(), 0); // both names are the same file; keep the old one
    throwErrno(error);
  }
}

void renameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS) throwErrno(error);
  // EINVAL also means other things (a folder into itself); only a regular file may take the
  // other way, and any refusal of it reports the original error.
  struct stat status {};
  if (::fstatat(fromFolder, from.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode))
    throwErrno(error);
  try {
    renameByLink(fromFolder, from, toFolder, to);
  } catch (const std::system_error& linkError) {
    const int code = linkError.code().value();
    if (code == EEXIST || code == EXDEV) throw;
    throwErrno(error);
  }
}

} // namespace tallowmere
