#include "platform/posix/tree_walk.h"

#include "platform/posix/file_descriptor.h"
#include "platform/posix/folder_reader.h"
#include "platform/posix/statx_status.h"
#include "platform/posix/tree_walk_pool.h"
#include "platform/posix/tree_watch.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>
#include <utility>

namespace tallowmere {
namespace {

// One folder of the walk, open until the tasks of its subfolders have opened theirs.
struct Folder {
  FileDescriptor fd;
  std::string key;
};

// Each on cache lines of its own: the threads write their parts at every entry.
struct alignas(128) Worker {
  FolderReader reader;
  WalkedTree::Part found;
};

struct Walk {
  const std::string& base;
  const TreeWatcher& watcher;
  TreeWalkPool pool;
  std::vector<Worker> workers;

  Walk(const std::string& path, const TreeWatcher& watching, unsigned threads)
      : base(path), watcher(watching), pool(threads), workers(pool.threads()) {}
};

void readFolder(Walk& walk, unsigned worker, const std::shared_ptr<const Folder>& folder);

void openFolder(Walk& walk, unsigned worker, std::shared_ptr<const Folder> parent,
                const std::string& name, std::string key) {
  if (walk.pool.stopped()) throwErrno(ECANCELED);
  if (refused(walk.watcher, TreeCall::list, walk.base, key)) throwErrno();
  const int fd =
      ::openat(parent->fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Gone or replaced since it was read: the entry's own failure, not its listing's.
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) throw EntryUnreadable(errno);
    throwErrno();
  }
  const auto folder = std::make_shared<const Folder>(Folder{FileDescriptor(fd), std::move(key)});
  parent.reset();
  readFolder(walk, worker, folder);
}

void readFolder(Walk& walk, unsigned worker, const std::shared_ptr<const Folder>& folder) {
  auto& mine = walk.workers[worker];
  mine.found.beginFolder(folder->key);
  mine.reader.read(folder->fd.get(), [&](std::string_view name, unsigned char) {
    if (walk.pool.stopped()) throwErrno(ECANCELED);
    struct statx x {};
    // name.data() ends in the kernel's NUL.
    if (refused(walk.watcher, TreeCall::status, walk.base, folder->key, name) ||
        ::statx(folder->fd.get(), name.data(), AT_SYMLINK_NOFOLLOW, statusMask, &x) != 0)
      throw EntryUnreadable(errno);
    if (S_ISDIR(x.stx_mode)) {
      std::string key;
      key.reserve(folder->key.size() + 1 + name.size());
      key += folder->key;
      key += '/';
      key += name;
      walk.pool.add([&walk, folder, name = std::string(name), key](unsigned next) mutable {
        openFolder(walk, next, std::move(folder), name, std::move(key));
      });
    }
    mine.found.add(name, fromStatx(x));
  });
  mine.found.endFolder();
}

} // namespace

WalkedTree walkTree(int folder, const std::string& path, unsigned threads,
                    const TreeWatcher& watcher) {
  Walk walk(path, watcher, threads);
  if (refused(watcher, TreeCall::list, path, {})) throwErrno();
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno();
  const auto top = std::make_shared<const Folder>(Folder{FileDescriptor(fd), std::string()});
  walk.pool.run([&walk, &top](unsigned worker) { readFolder(walk, worker, top); });

  std::vector<WalkedTree::Part> parts;
  parts.reserve(walk.workers.size());
  for (auto& worker : walk.workers)
    parts.push_back(std::move(worker.found));
  return WalkedTree(std::move(parts));
}

} // namespace tallowmere
