#pragma once

#include "platform/file_system.h"
#include "platform/walked_tree.h"

#include <optional>
#include <string>
#include <utility>

namespace tallowmere {

// The file system of this machine: statx, getdents64, openat2, renameat2 and a copy, a
// removal and renames made through descriptors, copies and walks of trees on a few threads;
// staging folders locked and recorded in the journal of the state folder;
// the Trash is the freedesktop one, through GIO.
class PosixFileSystem final : public FileSystem {
public:
  // With the user's home folder as the session's services tell it (Services::homeFolder);
  // without one, home() throws and no staging folder is recorded.
  explicit PosixFileSystem(std::optional<std::string> home = std::nullopt)
      : home_(std::move(home)) {}

  using FileSystem::copy;
  using FileSystem::walk;
  // The threads of each copy and walk of a tree at most, the calling one included; 0 (the
  // default) lets each choose by the cores and by the work it finds.
  void useTreeThreads(unsigned threads) { treeThreads_ = threads; }

  FileStatus status(const std::string& path) override;
  FileStatus status(const PinnedFolder& folder, const std::string& name) override;
  bool exists(const std::string& path) override;
  std::string linkTarget(const std::string& path) override;
  std::vector<DirectoryEntry> list(const std::string& path) override;
  std::vector<DirectoryEntry> list(const PinnedFolder& folder) override;
  void scan(const std::string& path, EntrySink& sink) override;
  std::string read(const std::string& path, std::size_t limit) override;
  PinnedFolder pin(const std::string& path) override;
  PinnedFolder pin(const PinnedFolder& folder, const std::string& name) override;
  void makeFolder(const PinnedFolder& in, const std::string& name, unsigned permissions) override;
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
  PinnedFolder makeStaging(const PinnedFolder& in, const std::string& name) override;
  void removeStaging(const PinnedFolder& in, const std::string& name) override;
  void removeLeftovers(const PinnedFolder& in) override;
  void removeLeftovers() override;
  void cancelCopies() override;
  void trash(const std::string& path) override;
  // Throws std::system_error (ENOENT) without one.
  std::string home() override;

private:
  std::optional<std::string> home_;
  unsigned treeThreads_ = 0;
};

} // namespace tallowmere
