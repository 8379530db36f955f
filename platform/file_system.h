#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace tallowmere {

struct Timestamp {
  std::int64_t seconds = 0;
  std::int64_t nanos = 0;
  bool operator==(const Timestamp&) const = default;
};

// What the file system says of one path, a final symbolic link described as itself.
struct FileStatus {
  static constexpr std::uint32_t directory = S_IFDIR;
  static constexpr std::uint32_t regular = S_IFREG;
  static constexpr std::uint32_t symlink = S_IFLNK;

  std::uint32_t mode = 0;
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  std::int64_t size = 0;
  Timestamp birth; // 0/0 where the file system keeps no birth time
  Timestamp modified;
  Timestamp changed;
  bool mountRoot = false; // the root of a mounted file system

  std::uint32_t kind() const { return mode & S_IFMT; }
};

struct DirectoryEntry {
  enum class Kind { unknown, directory, regular, symlink, other };
  std::string name;
  Kind kind = Kind::unknown; // unknown where the listing does not tell; ask status()
};

// The file-system calls of the filing engine. Every failure is a std::system_error carrying
// the errno; nothing is returned as a code. Paths are absolute, in bytes.
class FileSystem {
public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // The status of path itself; throws when it cannot be read.
  virtual FileStatus status(const std::string& path) = 0;
  // True when something exists at path, a final link followed (a dangling link is absent).
  virtual bool exists(const std::string& path) = 0;
  // The text of the symbolic link at path; throws when it is no link or cannot be read.
  virtual std::string linkTarget(const std::string& path) = 0;
  // Every entry of the folder but "." and "..", hidden ones included; throws when unreadable.
  virtual std::vector<DirectoryEntry> list(const std::string& path) = 0;
  // Up to limit bytes of a regular file; throws when it cannot be read.
  virtual std::string read(const std::string& path, std::size_t limit) = 0;
  // Creates exactly one folder with exactly these permissions; throws when it cannot.
  virtual void makeFolder(const std::string& path, unsigned permissions) = 0;
  // Copies a file or a whole tree to a path that does not exist yet: permissions, times and
  // extended attributes kept, links copied as links. Throws on the first failure.
  virtual void copy(const std::string& from, const std::string& to) = 0;
  // Removes a file or a whole tree; throws on the first failure.
  virtual void remove(const std::string& path) = 0;
  // Renames atomically, failing with EEXIST rather than replacing, EXDEV across volumes.
  virtual void renameExclusive(const std::string& from, const std::string& to) = 0;
  // Moves the item to the user's Trash; throws when the Trash refuses it.
  virtual void trash(const std::string& path) = 0;
  // The current user's home folder.
  virtual std::string home() = 0;
};

} // namespace tallowmere
