#pragma once

#include "platform/file_system.h"
#include "platform/walked_tree.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tallowmere::testing {

// A file system over another that runs a scripted action just before a named call: the
// action may throw (a fault) or change the disk (a race). Every call is counted and logged
// with its path; a call inside a pinned folder is logged with the path the folder was pinned
// at, and a rename or a copy with the path it makes. The system calls inside a walk are
// logged as the listings and status reads they are; those inside a copy as calls of their own
// (copyList and on), with the path of the entry they make. Calls come from any thread.
class FaultyFileSystem final : public FileSystem {
public:
  enum class Call {
    status,
    pin,
    exists,
    linkTarget,
    list,
    read,
    makeFolder,
    copy,
    setPermissions,
    writable,
    remove,
    renameExclusive,
    removeLeftovers,
    trash,
    home,
    walk,
    // Inside a copy:
    copyStatus,
    copyList,
    copyRead,
    copyMakeFolder,
    copyCreate,
    copyLink,
    copyWrite,
    copyAttributes,
    copyPermissions,
    copyTimes
  };
  struct Record {
    Call call;
    std::string path;
  };
  using Action = std::function<void(Call, const std::string& path)>;

  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Runs action before the next `times` calls of `call` whose path ends with suffix.
  void before(Call call, std::string suffix, Action action, std::size_t times = 1);
  // Fails the next matching call with the errno.
  void fail(Call call, std::string suffix, int error, std::size_t times = 1);
  // Runs before every call, after the scripted actions, from the thread making it; the
  // sweep's hook.
  void always(Action action) { always_ = std::move(action); }
  // Runs after every call that did its work; throwing from it fails the call afterwards.
  void after(Action action) { after_ = std::move(action); }

  // Listings tell no kinds, as on file systems without d_type.
  void hideKinds(bool hide) { hideKinds_ = hide; }
  // Statuses of paths that begin with prefix tell this device, as if another volume were
  // mounted there; nothing else about them changes.
  void device(std::string prefix, std::uint64_t device) {
    devices_.push_back({std::move(prefix), device});
  }

  // Read once the calls are over.
  const std::vector<Record>& log() const { return log_; }
  std::size_t count(Call call) const;

  FileStatus status(const std::string& path) override;
  FileStatus status(const PinnedFolder& folder, const std::string& name) override;
  bool exists(const std::string& path) override;
  std::string linkTarget(const std::string& path) override;
  std::vector<DirectoryEntry> list(const std::string& path) override;
  std::vector<DirectoryEntry> list(const PinnedFolder& folder) override;
  std::string read(const std::string& path, std::size_t limit) override;
  PinnedFolder pin(const std::string& path) override;
  PinnedFolder pin(const PinnedFolder& folder, const std::string& name) override;
  void makeFolder(const PinnedFolder& in, const std::string& name, unsigned permissions) override;
  using FileSystem::copy;
  using FileSystem::walk;
  Copied copy(const std::string& from, const PinnedFolder& in, const std::string& name,
              const TreeWatcher& watcher) override;
  WalkedTree walk(const PinnedFolder& folder, const TreeWatcher& watcher) override;
  void setPermissions(const PinnedFolder& folder, unsigned permissions) override;
  bool writable(const std::string& path) override;
  void remove(const PinnedFolder& in, const std::string& name) override;
  void renameExclusive(const std::string& from, const PinnedFolder& to,
                       const std::string& name) override;
  void renameExclusive(const PinnedFolder& fromFolder, const std::string& fromName,
                       const PinnedFolder& to, const std::string& name) override;
  // A staging folder is made as a folder, and removed as a removal.
  PinnedFolder makeStaging(const PinnedFolder& in, const std::string& name) override;
  void removeStaging(const PinnedFolder& in, const std::string& name) override;
  void removeLeftovers(const PinnedFolder& in) override;
  void removeLeftovers() override;
  void cancelCopies() override { inner_.cancelCopies(); }
  void trash(const std::string& path) override;
  std::string home() override;

private:
  struct Rule {
    Call call;
    std::string suffix;
    Action action;
    std::size_t remaining;
  };
  void enter(Call call, const std::string& path);
  std::vector<DirectoryEntry> hidingKinds(std::vector<DirectoryEntry> entries) const;
  void leave(Call call, const std::string& path);
  FileStatus onDevice(const std::string& path, FileStatus status) const;
  // Logs and acts on the calls inside the inner copy or walk, then tells `outer`.
  TreeWatcher watching(bool copying, const TreeWatcher& outer);

  FileSystem& inner_;
  std::mutex mutex_; // the rules and the log
  std::vector<Rule> rules_;
  Action always_;
  Action after_;
  bool hideKinds_ = false;
  std::vector<std::pair<std::string, std::uint64_t>> devices_;
  std::vector<Record> log_;
};

} // namespace tallowmere::testing
