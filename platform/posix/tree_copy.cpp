#include "platform/posix/tree_copy.h"

#include "platform/posix/file_descriptor.h"
#include "platform/posix/folder_reader.h"
#include "platform/posix/link_target.h"
#include "platform/posix/statx_status.h"
#include "platform/posix/tree_walk_pool.h"
#include "platform/posix/tree_watch.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere {
namespace {

std::atomic<bool> cancelled{false};

// The program is ending, or another thread of this copy failed: its error is the one reported.
void stopIfCancelled(const TreeWalkPool& pool) {
  if (cancelled.load(std::memory_order_relaxed) || pool.stopped()) throwErrno(ECANCELED);
}

int openRetrying(int folder, const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::openat(folder, name, flags | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

FileDescriptor openAt(int folder, const char* name, int flags, mode_t mode = 0) {
  const int fd = openRetrying(folder, name, flags, mode);
  if (fd < 0) throwErrno();
  return FileDescriptor(fd);
}

std::uint64_t deviceOf(const struct statx& x) {
  return makedev(x.stx_dev_major, x.stx_dev_minor);
}

struct timespec timeOf(const struct statx_timestamp& t) {
  return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}

// procfs, sysfs and some FUSE file systems say 0 bytes for files that have content; the file
// systems of disks do not, and their files need no read beyond the size they report.
bool reportsTrueSizes(int fd) {
  struct statfs about {};
  if (::fstatfs(fd, &about) != 0) return false;
  switch (static_cast<unsigned long>(about.f_type)) {
  case EXT4_SUPER_MAGIC: // ext2 and ext3 too
  case XFS_SUPER_MAGIC:
  case BTRFS_SUPER_MAGIC:
  case F2FS_SUPER_MAGIC:
  case TMPFS_MAGIC:
  case OVERLAYFS_SUPER_MAGIC:
    return true;
  default:
    return false;
  }
}

// The permission bits that the umask takes from a file made now; all of them where the kernel
// does not tell. Read from procfs: umask() itself would change it for the other threads.
mode_t maskedBits() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 07777;
  const FileDescriptor status(fd);
  char text[8192];
  std::size_t size = 0;
  for (;;) {
    const ssize_t got = ::read(fd, text + size, sizeof text - 1 - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
    if (size == sizeof text - 1) break;
  }
  const std::string_view all(text, size);
  const auto at = all.find("\nUmask:\t");
  if (at == std::string_view::npos) return 07777;
  mode_t mask = 0;
  std::size_t digit = at + 8;
  for (; digit < all.size() && all[digit] >= '0' && all[digit] <= '7'; ++digit)
    mask = mask * 8 + static_cast<mode_t>(all[digit] - '0');
  return digit == at + 8 ? 07777 : (mask & 0777);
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

void writeAll(int to, const char* bytes, ssize_t count, off_t at) {
  for (ssize_t done = 0; done < count;) {
    const ssize_t put =
        ::pwrite(to, bytes + done, static_cast<std::size_t>(count - done), at + done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    done += put;
  }
}

// Copies [start, end) and returns where it stopped: end, or earlier when the source ended.
off_t copyRange(const TreeWalkPool& pool, int from, int to, off_t start, off_t end) {
  off_t in = start;
  off_t out = start;
  bool kernelCopy = true;
  std::unique_ptr<char[]> buffer;
  constexpr std::size_t chunk = 1 << 20;
  while (in < end) {
    stopIfCancelled(pool);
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
      buffer = std::make_unique_for_overwrite<char[]>(chunk);
    }
    const ssize_t got = ::pread(from, buffer.get(), std::min(chunk, want), in);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (got == 0) return in;
    writeAll(to, buffer.get(), got, out);
    in += got;
    out += got;
  }
  return in;
}

// Whatever lies beyond the size the file reported, up to its real end. One small read tells
// most files apart.
void copyTail(const TreeWalkPool& pool, int from, int to, off_t at) {
  char probe[16 * 1024];
  for (;;) {
    const ssize_t got = ::pread(from, probe, sizeof probe, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (got == 0) return;
    writeAll(to, probe, got, at);
    at += got;
    if (static_cast<std::size_t>(got) == sizeof probe) break;
  }
  copyRange(pool, from, to, at, std::numeric_limits<off_t>::max());
}

void copyData(const TreeWalkPool& pool, std::atomic<bool>& mayClone, int from, int to,
              const struct statx& source, bool trueSize) {
  const auto size = static_cast<off_t>(source.stx_size);
  if (size > 0 && mayClone.load(std::memory_order_relaxed)) {
    if (::ioctl(to, FICLONE, from) == 0) return;
    if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EXDEV || errno == EINVAL ||
        errno == ENOSYS)
      mayClone.store(false, std::memory_order_relaxed);
  }
  // A file with as many blocks as bytes has no holes: one range, no searching.
  if (static_cast<off_t>(source.stx_blocks) * 512 >= size) {
    const off_t reached = copyRange(pool, from, to, 0, size);
    if (reached == size && !trueSize) copyTail(pool, from, to, size);
    return;
  }
  // Copy the data regions only, so that a sparse file stays sparse.
  off_t at = 0;
  while (at < size) {
    const off_t data = ::lseek(from, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break; // only a hole remains
      if (errno != EINVAL) throwErrno();
      copyRange(pool, from, to, at, size); // no hole support: all of it is data
      at = size;
      break;
    }
    const off_t hole = ::lseek(from, data, SEEK_HOLE);
    if (hole < 0) throwErrno();
    copyRange(pool, from, to, data, std::min(hole, size));
    at = hole;
  }
  if (::ftruncate(to, size) != 0) throwErrno();
  if (!trueSize) copyTail(pool, from, to, size);
}

void setTimes(int fd, const struct statx& source) {
  const struct timespec times[2] = {timeOf(source.stx_atime), timeOf(source.stx_mtime)};
  if (::futimens(fd, times) != 0) throwErrno();
}

void setTimesAt(int folder, const char* name, const struct statx& source) {
  const struct timespec times[2] = {timeOf(source.stx_atime), timeOf(source.stx_mtime)};
  if (::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
}

// One folder being copied. Its descriptors stay open until its whole subtree is copied: the
// tasks of its subfolders open theirs through them, and its permissions come last.
struct Folder {
  std::shared_ptr<Folder> parent;
  FileDescriptor from;
  FileDescriptor to;
  std::string name;
  std::string key; // from the top folder, "" for the top itself
  struct statx source {};
  bool trueSizes = false; // the source's file system reports its files' sizes truly
  bool top = false;
  // Its own entries, then each of its subfolders, until they are copied.
  std::atomic<unsigned> pending{1};
};

// The names of one source file with more than one name, for `cp -a` keeps them linked.
struct LinkSet {
  std::string key;   // its first copy's
  FileStatus status; // read after each change to the copy: the last one is the copy's own
  std::vector<std::pair<unsigned, std::size_t>> names; // entries naming it: worker, index
};

struct Worker {
  FolderReader reader;
  std::vector<TreeEntry> found;
};

// What the threads of one copy share.
struct Copy {
  const std::string& base;
  const TreeWatcher& watcher;
  TreeWalkPool pool;
  std::vector<Worker> workers;
  std::atomic<bool> mayClone{true}; // the file system has not refused a clone yet
  std::uint64_t intoDevice = 0;     // the folder the copy is made in, never to be copied itself
  std::uint64_t intoNode = 0;
  mode_t masked = 07777;    // what the umask takes from a new file
  bool procFolders = false; // the kernel names open folders in /proc/self/fd
  int top = -1;             // the copy's own top folder, while it fills
  std::mutex linksMutex;
  std::map<std::pair<std::uint64_t, std::uint64_t>, LinkSet> links;

  Copy(const std::string& path, const TreeWatcher& watching, unsigned threads)
      : base(path), watcher(watching), pool(threads), workers(pool.threads()) {}

  bool refuses(TreeCall call, std::string_view key) const {
    return refused(watcher, call, base, key);
  }
  void record(unsigned worker, std::string key, const struct statx& x) {
    workers[worker].found.push_back({std::move(key), fromStatx(x)});
  }
};

std::string keyIn(const Folder& folder, std::string_view name) {
  std::string key;
  key.reserve(folder.key.size() + 1 + name.size());
  key += folder.key;
  key += '/';
  key += name;
  return key;
}

void statusOf(const Copy& copy, std::string_view key, int folder, const char* name, int flags,
              struct statx& x) {
  if (copy.refuses(TreeCall::status, key) ||
      ::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, statusMask, &x) != 0)
    throwErrno();
}

// The status of what the copy made, read by its name: what the name holds is what the copy
// hands on. EntryUnreadable where it went meanwhile.
void madeStatus(const Copy& copy, std::string_view key, int folder, const char* name,
                struct statx& x) {
  if (copy.refuses(TreeCall::status, key) ||
      ::statx(folder, name, AT_SYMLINK_NOFOLLOW, statusMask, &x) != 0)
    throw EntryUnreadable(errno);
}

// Gives the earlier copy at `key` one more name; false where it cannot be reached or linked,
// and the file is then copied on its own.
bool linkToEarlierCopy(const Copy& copy, const std::string& earlier, int toFolder,
                       const char* toName, std::string_view key) {
  if (earlier.empty() || copy.refuses(TreeCall::link, key)) return false;
  FileDescriptor folder;
  int at = copy.top;
  std::size_t from = 1; // past the leading "/"
  for (auto slash = earlier.find('/', from); slash != std::string::npos;
       slash = earlier.find('/', from)) {
    const std::string name = earlier.substr(from, slash - from);
    const int next = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return false;
    folder = FileDescriptor(next);
    at = folder.get();
    from = slash + 1;
  }
  return ::linkat(at, earlier.c_str() + from, toFolder, toName, 0) == 0;
}

void addSubfolder(Copy& copy, const std::shared_ptr<Folder>& folder, std::string_view name);
void copyKnown(Copy& copy, unsigned worker, const std::shared_ptr<Folder>& folder,
               std::string_view name, const struct statx& source);

// A file's data and extended attributes, and its permissions where asked; its times come last,
// from the caller.
void fillFile(Copy& copy, std::string_view key, int from, int to, const struct statx& source,
              bool trueSize, bool givePermissions) {
  if (copy.refuses(TreeCall::write, key)) throwErrno();
  copyData(copy.pool, copy.mayClone, from, to, source, trueSize);
  if (copy.refuses(TreeCall::attributes, key)) throwErrno();
  // Attributes before permissions: a read-only file refuses them afterwards.
  copyAttributes(from, to);
  if (givePermissions &&
      (copy.refuses(TreeCall::permissions, key) || ::fchmod(to, source.stx_mode & 07777) != 0))
    throwErrno();
}

// Kernels before 6.13 lack listxattrat, and a sandbox may refuse it.
std::atomic<bool> listsAttributesAt{true};

// The size of the list of the extended attributes of the entry `name` (NUL-ended) of the open
// folder, a final link not followed, without a descriptor of the entry itself; -1 and errno on
// failure.
ssize_t attributesSizeAt(int folder, const char* name) {
  if (listsAttributesAt.load(std::memory_order_relaxed)) {
    constexpr long listxattrat = 465; // the same number on every architecture
    const long listed =
        ::syscall(listxattrat, folder, name, AT_SYMLINK_NOFOLLOW, nullptr, std::size_t{0});
    if (listed >= 0 || (errno != ENOSYS && errno != EPERM)) return listed;
    listsAttributesAt.store(false, std::memory_order_relaxed);
  }
  // By the kernel's name of the open folder.
  const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
  return ::llistxattr(path.c_str(), nullptr, 0);
}

// An empty file without extended attributes, made without a descriptor on either side: false
// where it must take the ordinary way after all.
bool copyEmpty(Copy& copy, unsigned worker, const Folder& folder, std::string_view name,
               std::string& key, const struct statx& source, bool madeWhole) {
  if (copy.refuses(TreeCall::read, key)) throwErrno();
  const ssize_t listed = attributesSizeAt(folder.from.get(), name.data());
  if (listed < 0 && errno != ENOTSUP && errno != EOPNOTSUPP) throwErrno();
  if (listed > 0) return false;
  const int toFolder = folder.to.get();
  const char* toName = name.data();
  const mode_t mode = source.stx_mode & 07777;
  if (copy.refuses(TreeCall::create, key)) throwErrno();
  if (::mknodat(toFolder, toName, S_IFREG | (madeWhole ? mode : 0600), 0) != 0) {
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) return false;
    throwErrno();
  }
  if (!madeWhole &&
      (copy.refuses(TreeCall::permissions, key) || ::fchmodat(toFolder, toName, mode, 0) != 0))
    throwErrno();
  if (copy.refuses(TreeCall::times, key)) throwErrno();
  setTimesAt(toFolder, toName, source);
  struct statx made {};
  madeStatus(copy, key, toFolder, toName, made);
  if ((made.stx_mode & 07777) != mode) {
    // A default access list of the folder stood in for the umask.
    if (copy.refuses(TreeCall::permissions, key) || ::fchmodat(toFolder, toName, mode, 0) != 0)
      throwErrno();
    madeStatus(copy, key, toFolder, toName, made);
  }
  copy.record(worker, std::move(key), made);
  return true;
}

// A regular file inside the tree, and its copy's status once its times are set. `known`: its
// status as read already.
void copyFileIn(Copy& copy, unsigned worker, const std::shared_ptr<Folder>& folder,
                std::string_view name, const struct statx* known = nullptr) {
  std::string key = keyIn(*folder, name);
  struct statx source {};
  if (known) {
    source = *known;
  } else {
    statusOf(copy, key, folder->from.get(), name.data(), 0, source);
    if (!S_ISREG(source.stx_mode)) return copyKnown(copy, worker, folder, name, source);
  }
  const mode_t mode = source.stx_mode & 07777;
  // Made with its own permissions where the umask leaves them whole: no change of mode
  // afterwards. Its folder stays owner-only until its subtree is copied.
  const bool madeWhole = (mode & copy.masked) == 0 && (mode & S_IWUSR) != 0 &&
                         (mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0;
  const bool trueSize = folder->trueSizes && deviceOf(source) == deviceOf(folder->source);
  if (source.stx_size == 0 && source.stx_nlink == 1 && trueSize && copy.procFolders &&
      copyEmpty(copy, worker, *folder, name, key, source, madeWhole))
    return;

  if (copy.refuses(TreeCall::read, key)) throwErrno();
  // Non-blocking, in case a pipe took the file's place since its folder was read.
  const int fd = openRetrying(folder->from.get(), name.data(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) throwErrno();
  const FileDescriptor from(fd);

  const int toFolder = folder->to.get();
  const char* toName = name.data();
  LinkSet* set = nullptr;
  FileDescriptor to;
  if (source.stx_nlink > 1) {
    std::unique_lock lock(copy.linksMutex);
    auto [found, first] = copy.links.try_emplace({deviceOf(source), source.stx_ino});
    if (!first) {
      // Linked under the lock, so that each change to the copy is read in turn.
      if (linkToEarlierCopy(copy, found->second.key, toFolder, toName, key)) {
        struct statx now {};
        madeStatus(copy, key, toFolder, toName, now);
        found->second.status = fromStatx(now);
        found->second.names.emplace_back(worker, copy.workers[worker].found.size());
        lock.unlock();
        copy.record(worker, std::move(key), now);
        return;
      }
    } else {
      // Made under the lock: a later name finds the copy there.
      if (copy.refuses(TreeCall::create, key)) throwErrno();
      to = openAt(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL, madeWhole ? mode : 0600);
      found->second.key = key;
      set = &found->second;
    }
  }
  if (!to) {
    if (copy.refuses(TreeCall::create, key)) throwErrno();
    to = openAt(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL, madeWhole ? mode : 0600);
  }
  fillFile(copy, key, fd, to.get(), source, trueSize, !madeWhole);

  std::unique_lock lock(copy.linksMutex, std::defer_lock);
  if (set) lock.lock();
  if (copy.refuses(TreeCall::times, key)) throwErrno();
  setTimes(to.get(), source);
  struct statx made {};
  madeStatus(copy, key, toFolder, toName, made);
  if (madeWhole && (made.stx_mode & 07777) != mode) {
    // A default access list of the folder stood in for the umask.
    if (copy.refuses(TreeCall::permissions, key) || ::fchmod(to.get(), mode) != 0) throwErrno();
    madeStatus(copy, key, toFolder, toName, made);
  }
  if (set) {
    set->status = fromStatx(made);
    set->names.emplace_back(worker, copy.workers[worker].found.size());
  }
  copy.record(worker, std::move(key), made);
}

void copyLinkIn(Copy& copy, unsigned worker, const std::shared_ptr<Folder>& folder,
                std::string_view name, const struct statx* known) {
  std::string key = keyIn(*folder, name);
  const int fromFolder = folder->from.get();
  const int toFolder = folder->to.get();
  struct statx source {};
  if (known)
    source = *known;
  else
    statusOf(copy, key, fromFolder, name.data(), 0, source);
  if (!S_ISLNK(source.stx_mode)) return copyKnown(copy, worker, folder, name, source);
  if (copy.refuses(TreeCall::read, key)) throwErrno();
  const std::string target =
      readLinkAt(fromFolder, name.data(),
                 source.stx_size > 0 ? static_cast<std::size_t>(source.stx_size) : 256);
  if (copy.refuses(TreeCall::create, key) ||
      ::symlinkat(target.c_str(), toFolder, name.data()) != 0)
    throwErrno();
  if (copy.refuses(TreeCall::times, key)) throwErrno();
  setTimesAt(toFolder, name.data(), source);
  struct statx made {};
  madeStatus(copy, key, toFolder, name.data(), made);
  copy.record(worker, std::move(key), made);
}

// Pipes and sockets are made again; device nodes need the administrator, and their refusal
// fails the copy rather than leaving it incomplete.
void makeNode(const Copy& copy, std::string_view key, int toFolder, const char* toName,
              const struct statx& source) {
  if (copy.refuses(TreeCall::create, key) ||
      ::mknodat(toFolder, toName, source.stx_mode,
                makedev(source.stx_rdev_major, source.stx_rdev_minor)) != 0)
    throwErrno();
  if (copy.refuses(TreeCall::permissions, key) ||
      ::fchmodat(toFolder, toName, source.stx_mode & 07777, 0) != 0)
    throwErrno();
  if (copy.refuses(TreeCall::times, key)) throwErrno();
  setTimesAt(toFolder, toName, source);
}

void copyKnown(Copy& copy, unsigned worker, const std::shared_ptr<Folder>& folder,
               std::string_view name, const struct statx& source) {
  switch (source.stx_mode & S_IFMT) {
  case S_IFDIR:
    return addSubfolder(copy, folder, name);
  case S_IFREG:
    return copyFileIn(copy, worker, folder, name, &source);
  case S_IFLNK:
    return copyLinkIn(copy, worker, folder, name, &source);
  default: {
    std::string key = keyIn(*folder, name);
    makeNode(copy, key, folder->to.get(), name.data(), source);
    struct statx made {};
    madeStatus(copy, key, folder->to.get(), name.data(), made);
    copy.record(worker, std::move(key), made);
  }
  }
}

void copyEntry(Copy& copy, unsigned worker, const std::shared_ptr<Folder>& folder,
               std::string_view name, unsigned char type) {
  stopIfCancelled(copy.pool);
  switch (type) {
  case DT_DIR:
    return addSubfolder(copy, folder, name);
  case DT_REG:
    return copyFileIn(copy, worker, folder, name);
  case DT_LNK:
    return copyLinkIn(copy, worker, folder, name, nullptr);
  default: {
    // Unknown to the listing, or a node: its status tells.
    struct statx source {};
    statusOf(copy, keyIn(*folder, name), folder->from.get(), name.data(), 0, source);
    return copyKnown(copy, worker, folder, name, source);
  }
  }
}

// The folder's subtree is copied: it gets its permissions and times, and its status is read.
void complete(Copy& copy, unsigned worker, Folder& folder) {
  const int to = folder.to.get();
  if (copy.refuses(TreeCall::permissions, folder.key) ||
      ::fchmod(to, folder.source.stx_mode & 07777) != 0)
    throwErrno();
  if (copy.refuses(TreeCall::times, folder.key)) throwErrno();
  setTimes(to, folder.source);
  struct statx made {};
  madeStatus(copy, folder.key, folder.parent->to.get(), folder.name.c_str(), made);
  copy.record(worker, std::move(folder.key), made);
}

// One part of the folder is done; where it was the last, the folder is complete, and so
// perhaps the folder above it.
void partDone(Copy& copy, unsigned worker, std::shared_ptr<Folder> folder) {
  while (folder && folder->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    if (folder->top) return; // the copy itself finishes its top folder
    complete(copy, worker, *folder);
    auto parent = std::move(folder->parent);
    folder = std::move(parent);
  }
}

void fill(Copy& copy, unsigned worker, const std::shared_ptr<Folder>& folder) {
  copy.workers[worker].reader.read(folder->from.get(),
                                   [&](std::string_view name, unsigned char type) {
                                     copyEntry(copy, worker, folder, name, type);
                                   });
  if (copy.refuses(TreeCall::attributes, folder->key)) throwErrno();
  copyAttributes(folder->from.get(), folder->to.get());
  partDone(copy, worker, folder);
}

void copyFolder(Copy& copy, unsigned worker, std::shared_ptr<Folder> parent,
                const std::string& name, std::string key) {
  stopIfCancelled(copy.pool);
  auto folder = std::make_shared<Folder>();
  if (copy.refuses(TreeCall::list, key)) throwErrno();
  folder->from = openAt(parent->from.get(), name.c_str(), O_RDONLY | O_DIRECTORY);
  statusOf(copy, key, folder->from.get(), "", AT_EMPTY_PATH, folder->source);
  // A tree that holds its own destination (a bind mount of one of its folders) never ends.
  if (deviceOf(folder->source) == copy.intoDevice && folder->source.stx_ino == copy.intoNode)
    throw CopyIntoItself();
  // Owner-only while it fills; its own permissions come last, with its times.
  if (copy.refuses(TreeCall::makeFolder, key) ||
      ::mkdirat(parent->to.get(), name.c_str(), 0700) != 0)
    throwErrno();
  folder->to = openAt(parent->to.get(), name.c_str(), O_RDONLY | O_DIRECTORY);
  folder->trueSizes = deviceOf(folder->source) == deviceOf(parent->source)
                          ? parent->trueSizes
                          : reportsTrueSizes(folder->from.get());
  folder->name = name;
  folder->key = std::move(key);
  folder->parent = std::move(parent);
  fill(copy, worker, folder);
}

void addSubfolder(Copy& copy, const std::shared_ptr<Folder>& folder, std::string_view name) {
  folder->pending.fetch_add(1, std::memory_order_relaxed);
  copy.pool.add([&copy, folder, name = std::string(name),
                 key = keyIn(*folder, name)](unsigned worker) mutable {
    copyFolder(copy, worker, std::move(folder), name, std::move(key));
  });
}

// Each name of a file copied once has the status its copy ended with.
void settleLinks(Copy& copy) {
  for (const auto& [node, set] : copy.links) {
    if (set.names.size() < 2) continue;
    for (const auto& [worker, index] : set.names)
      copy.workers[worker].found[index].status = set.status;
  }
}

Copied copyTopFolder(Copy& copy, const std::string& from, int toFolder, const std::string& name) {
  auto top = std::make_shared<Folder>();
  top->top = true;
  if (copy.refuses(TreeCall::list, "")) throwErrno();
  top->from = openAt(AT_FDCWD, from.c_str(), O_RDONLY | O_DIRECTORY);
  statusOf(copy, "", top->from.get(), "", AT_EMPTY_PATH, top->source);
  if (deviceOf(top->source) == copy.intoDevice && top->source.stx_ino == copy.intoNode)
    throw CopyIntoItself();
  if (copy.refuses(TreeCall::makeFolder, "") || ::mkdirat(toFolder, name.c_str(), 0700) != 0)
    throwErrno();
  top->to = openAt(toFolder, name.c_str(), O_RDONLY | O_DIRECTORY);
  top->trueSizes = reportsTrueSizes(top->from.get());
  copy.top = top->to.get();
  copy.masked = maskedBits();
  copy.procFolders = ::access("/proc/self/fd", X_OK) == 0;
  copy.pool.run([&copy, &top](unsigned worker) { fill(copy, worker, top); });
  settleLinks(copy);

  // Open to its owner until it is in place; then it gets its own permissions.
  const auto permissions = static_cast<unsigned>(top->source.stx_mode & 07777);
  if (copy.refuses(TreeCall::permissions, "") || ::fchmod(copy.top, permissions | S_IRWXU) != 0)
    throwErrno();
  if (copy.refuses(TreeCall::times, "")) throwErrno();
  setTimes(copy.top, top->source);

  Copied copied{permissions, {}};
  std::size_t count = 0;
  for (const auto& worker : copy.workers)
    count += worker.found.size();
  copied.entries.reserve(count);
  for (auto& worker : copy.workers)
    for (auto& entry : worker.found)
      copied.entries.push_back(std::move(entry));
  return copied;
}

} // namespace

void cancelCopies() {
  cancelled.store(true, std::memory_order_relaxed);
}

void resumeCopies() {
  cancelled.store(false, std::memory_order_relaxed);
}

Copied copyTree(const std::string& from, int toFolder, const std::string& name,
                const std::string& path, unsigned threads, const TreeWatcher& watcher) {
  Copy copy(path, watcher, threads);
  struct statx into {};
  if (::statx(toFolder, "", AT_EMPTY_PATH, STATX_INO, &into) != 0) throwErrno();
  copy.intoDevice = deviceOf(into);
  copy.intoNode = into.stx_ino;

  stopIfCancelled(copy.pool);
  struct statx source {};
  statusOf(copy, "", AT_FDCWD, from.c_str(), 0, source);
  const auto permissions = static_cast<unsigned>(source.stx_mode & 07777);
  switch (source.stx_mode & S_IFMT) {
  case S_IFDIR:
    return copyTopFolder(copy, from, toFolder, name);
  case S_IFREG: {
    if (copy.refuses(TreeCall::read, "")) throwErrno();
    const auto in = openAt(AT_FDCWD, from.c_str(), O_RDONLY | O_NONBLOCK);
    statusOf(copy, "", in.get(), "", AT_EMPTY_PATH, source);
    if (copy.refuses(TreeCall::create, "")) throwErrno();
    const auto out = openAt(toFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    fillFile(copy, "", in.get(), out.get(), source, reportsTrueSizes(in.get()), true);
    if (copy.refuses(TreeCall::times, "")) throwErrno();
    setTimes(out.get(), source);
    return {static_cast<unsigned>(source.stx_mode & 07777), {}};
  }
  case S_IFLNK: {
    if (copy.refuses(TreeCall::read, "")) throwErrno();
    const std::string target =
        readLinkAt(AT_FDCWD, from.c_str(),
                   source.stx_size > 0 ? static_cast<std::size_t>(source.stx_size) : 256);
    if (copy.refuses(TreeCall::create, "") ||
        ::symlinkat(target.c_str(), toFolder, name.c_str()) != 0)
      throwErrno();
    if (copy.refuses(TreeCall::times, "")) throwErrno();
    setTimesAt(toFolder, name.c_str(), source);
    return {permissions, {}};
  }
  default:
    makeNode(copy, "", toFolder, name.c_str(), source);
    return {permissions, {}};
  }
}

} // namespace tallowmere
