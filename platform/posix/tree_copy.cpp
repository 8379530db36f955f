#include "platform/posix/tree_copy.h"

#include "platform/posix/directory_reading.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/link_target.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tallowmere {
namespace {

std::atomic<bool> cancelled{false};

void stopIfCancelled() {
  if (cancelled.load(std::memory_order_relaxed)) throwErrno(ECANCELED);
}

FileDescriptor openAt(int folder, const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::openat(folder, name, flags | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return FileDescriptor(fd);
    if (errno != EINTR) throwErrno();
  }
}

// Names of the extended attributes of an open file; none where the file system has none.
std::vector<std::string> attributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP || errno == EOPNOTSUPP) return {};
      throwErrno();
    }
    if (size == 0) return {};
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0) {
      if (errno == ERANGE) continue; // grew meanwhile
      throwErrno();
    }
    list.resize(static_cast<std::size_t>(got));
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
      const auto end = list.find('\0', at);
      names.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
}

void copyAttributes(int from, int to) {
  for (const auto& name : attributeNames(from)) {
    std::string value;
    ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (size < 0) {
      if (errno == ENODATA) continue; // removed meanwhile
      throwErrno();
    }
    value.resize(static_cast<std::size_t>(size));
    size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (size < 0) throwErrno();
    value.resize(static_cast<std::size_t>(size));
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
      // A destination without extended attributes, or a namespace reserved to the
      // administrator, is not a failure of the copy: a platform copy keeps what it can.
      if (errno == ENOTSUP || errno == EOPNOTSUPP || errno == EPERM) continue;
      throwErrno();
    }
  }
}

// Copies [start, end) and returns where it stopped: end, or earlier when the source ended.
off_t copyRange(int from, int to, off_t start, off_t end) {
  off_t in = start;
  off_t out = start;
  bool kernelCopy = true;
  std::unique_ptr<char[]> buffer;
  constexpr std::size_t chunk = 1 << 20;
  while (in < end) {
    stopIfCancelled();
    // Pieces small enough that a cancelled copy stops within a moment even on a slow disk.
    const auto want = static_cast<std::size_t>(std::min<off_t>(end - in, off_t{64} << 20));
    if (kernelCopy) {
      const ssize_t copied = ::copy_file_range(from, &in, to, &out, want, 0);
      if (copied > 0) continue;
      if (copied < 0 && errno == EINTR) continue;
      if (copied < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS &&
          errno != EOPNOTSUPP && errno != ENOTSUP)
        throwErrno();
      // Some file systems answer 0 for content they do make: read() is the judge of the end.
      kernelCopy = false;
      buffer = std::make_unique<char[]>(chunk);
    }
    const ssize_t got = ::pread(from, buffer.get(), std::min(chunk, want), in);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (got == 0) return in;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(to, buffer.get() + done, static_cast<std::size_t>(got - done), out + done);
      if (put < 0) {
        if (errno == EINTR) continue;
        throwErrno();
      }
      done += put;
    }
    in += got;
    out += got;
  }
  return in;
}

// Whatever lies beyond the size the file reported, up to its real end: procfs, sysfs and some
// FUSE file systems say 0 for files that have content. One small read tells most files apart.
void copyTail(int from, int to, off_t at) {
  char probe[16 * 1024];
  for (;;) {
    const ssize_t got = ::pread(from, probe, sizeof probe, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put =
          ::pwrite(to, probe + done, static_cast<std::size_t>(got - done), at + done);
      if (put < 0) {
        if (errno == EINTR) continue;
        throwErrno();
      }
      done += put;
    }
    at += got;
    if (static_cast<std::size_t>(got) == sizeof probe) break;
  }
  copyRange(from, to, at, std::numeric_limits<off_t>::max());
}

// What one copy learns on the way, so that each file does not ask again.
struct Copying {
  bool mayClone = true; // the file system has not refused a clone yet
  int top = -1;         // the copy's own top folder, while it fills
  dev_t intoDevice = 0; // the folder the copy is made in, never to be copied itself
  ino_t intoNode = 0;
  unsigned permissions = 0;       // of the item copied, as it was read
  std::vector<std::string> trail; // names from the top folder down to the entry being copied
  // Sources with more than one name, to the first copy's trail: `cp -a` keeps them linked.
  std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> linked;
};

// Gives the earlier copy at `trail` one more name; false where it cannot be reached or linked,
// and the file is then copied on its own.
bool linkToEarlierCopy(const Copying& copying, const std::vector<std::string>& trail, int toFolder,
                       const char* toName) {
  FileDescriptor folder;
  int at = copying.top;
  for (std::size_t i = 0; i + 1 < trail.size(); ++i) {
    const int next = ::openat(at, trail[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return false;
    folder = FileDescriptor(next);
    at = folder.get();
  }
  return ::linkat(at, trail.back().c_str(), toFolder, toName, 0) == 0;
}

void copyData(Copying& copying, int from, int to, const struct stat& source) {
  const off_t size = source.st_size;
  if (size > 0 && copying.mayClone) {
    if (::ioctl(to, FICLONE, from) == 0) return;
    if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EXDEV || errno == EINVAL ||
        errno == ENOSYS)
      copying.mayClone = false;
  }
  // A file with as many blocks as bytes has no holes: one range, no searching.
  if (static_cast<off_t>(source.st_blocks) * 512 >= size) {
    const off_t reached = copyRange(from, to, 0, size);
    if (reached == size) copyTail(from, to, size);
    return;
  }
  // Copy the data regions only, so that a sparse file stays sparse.
  off_t at = 0;
  while (at < size) {
    off_t data = ::lseek(from, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break; // only a hole remains
      if (errno != EINVAL) throwErrno();
      copyRange(from, to, at, size); // no hole support: all of it is data
      at = size;
      break;
    }
    off_t hole = ::lseek(from, data, SEEK_HOLE);
    if (hole < 0) throwErrno();
    copyRange(from, to, data, std::min(hole, size));
    at = hole;
  }
  if (::ftruncate(to, size) != 0) throwErrno();
  copyTail(from, to, size);
}

void setTimes(int fd, const struct stat& source) {
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::futimens(fd, times) != 0) throwErrno();
}

void copyEntry(Copying& copying, int fromFolder, const char* fromName, int toFolder,
               const char* toName);

void copyFolder(Copying& copying, int fromFolder, const char* fromName, int toFolder,
                const char* toName, const struct stat& source) {
  // A tree that holds its own destination (a bind mount of one of its folders) never ends.
  if (source.st_dev == copying.intoDevice && source.st_ino == copying.intoNode)
    throw CopyIntoItself();
  const auto from = openAt(fromFolder, fromName, O_RDONLY | O_DIRECTORY);
  // Owner-only while it fills; its own permissions come last, with its times.
  if (::mkdirat(toFolder, toName, 0700) != 0) throwErrno();
  const auto to = openAt(toFolder, toName, O_RDONLY | O_DIRECTORY);
  if (copying.top < 0) copying.top = to.get();
  for (const auto& entry : readEntries(from.get())) {
    copying.trail.push_back(entry.name);
    copyEntry(copying, from.get(), entry.name.c_str(), to.get(), entry.name.c_str());
    copying.trail.pop_back();
  }
  copyAttributes(from.get(), to.get());
  const bool top = copying.top == to.get();
  if (::fchmod(to.get(), (source.st_mode & 07777) | (top ? S_IRWXU : 0)) != 0) throwErrno();
  setTimes(to.get(), source);
}

void copyFile(Copying& copying, int fromFolder, const char* fromName, int toFolder,
              const char* toName, const struct stat& source) {
  const bool shared = source.st_nlink > 1 && copying.top >= 0;
  const std::pair<dev_t, ino_t> node{source.st_dev, source.st_ino};
  if (shared) {
    const auto earlier = copying.linked.find(node);
    if (earlier != copying.linked.end() &&
        linkToEarlierCopy(copying, earlier->second, toFolder, toName))
      return;
  }
  const auto from = openAt(fromFolder, fromName, O_RDONLY);
  const auto to = openAt(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (shared) copying.linked.try_emplace(node, copying.trail);
  copyData(copying, from.get(), to.get(), source);
  // Attributes before permissions: a read-only file refuses them afterwards.
  copyAttributes(from.get(), to.get());
  if (::fchmod(to.get(), source.st_mode & 07777) != 0) throwErrno();
  setTimes(to.get(), source);
}

void copyLink(int fromFolder, const char* fromName, int toFolder, const char* toName,
              const struct stat& source) {
  const std::string target = readLinkAt(
      fromFolder, fromName, source.st_size > 0 ? static_cast<std::size_t>(source.st_size) : 256);
  if (::symlinkat(target.c_str(), toFolder, toName) != 0) throwErrno();
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::utimensat(toFolder, toName, times, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
}

void copySpecial(int toFolder, const char* toName, const struct stat& source) {
  // Pipes and sockets are made again; device nodes need the administrator, and their
  // refusal fails the copy rather than leaving it incomplete.
  if (::mknodat(toFolder, toName, source.st_mode, source.st_rdev) != 0) throwErrno();
  if (::fchmodat(toFolder, toName, source.st_mode & 07777, 0) != 0) throwErrno();
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::utimensat(toFolder, toName, times, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
}

void copyEntry(Copying& copying, int fromFolder, const char* fromName, int toFolder,
               const char* toName) {
  stopIfCancelled();
  struct stat source {};
  if (::fstatat(fromFolder, fromName, &source, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
  if (copying.top < 0) copying.permissions = source.st_mode & 07777;
  switch (source.st_mode & S_IFMT) {
  case S_IFDIR:
    copyFolder(copying, fromFolder, fromName, toFolder, toName, source);
    break;
  case S_IFREG:
    copyFile(copying, fromFolder, fromName, toFolder, toName, source);
    break;
  case S_IFLNK:
    copyLink(fromFolder, fromName, toFolder, toName, source);
    break;
  default:
    copySpecial(toFolder, toName, source);
    break;
  }
}

} // namespace

void cancelCopies() {
  cancelled.store(true, std::memory_order_relaxed);
}

void resumeCopies() {
  cancelled.store(false, std::memory_order_relaxed);
}

unsigned copyTree(const std::string& from, int toFolder, const std::string& name) {
  Copying copying;
  struct stat into {};
  if (::fstat(toFolder, &into) != 0) throwErrno();
  copying.intoDevice = into.st_dev;
  copying.intoNode = into.st_ino;
  copyEntry(copying, AT_FDCWD, from.c_str(), toFolder, name.c_str());
  return copying.permissions;
}

} // namespace tallowmere
