#pragma once

#include "platform/file_system.h"

namespace tallowmere {

// The file system of this machine: statx, getdents64, renameat2 and a descriptor-based copy;
// the Trash is the freedesktop one, through GIO.
class PosixFileSystem final : public FileSystem {
public:
  FileStatus status(const std::string& path) override;
  bool exists(const std::string& path) override;
  std::string linkTarget(const std::string& path) override;
  std::vector<DirectoryEntry> list(const std::string& path) override;
  std::string read(const std::string& path, std::size_t limit) override;
  void makeFolder(const std::string& path, unsigned permissions) override;
  void copy(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  void renameExclusive(const std::string& from, const std::string& to) override;
  void trash(const std::string& path) override;
  std::string home() override;
};

} // namespace tallowmere
