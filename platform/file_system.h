#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tallowmere {

struct Timestamp {
  std::int64_t seconds = 0;
  std::int64_t nanos = 0;
  bool operator==(const Timestamp&) const = default;
};

// A staging folder's name: this prefix, then a UUID in upper-case 8-4-4-4-12 form.
inline constexpr std::string_view stagingPrefix = ".tallowmere-";
bool isStagingName(std::string_view name);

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

// Takes the entries of one reading of a folder as they come, none of them held by the reader.
class EntrySink {
public:
  EntrySink() = default;
  EntrySink(const EntrySink&) = delete;
  EntrySink& operator=(const EntrySink&) = delete;
  virtual ~EntrySink() = default;

  // The name lives only for this call. Called one entry at a time, though not always on the
  // thread that reads.
  virtual void take(std::string_view name, DirectoryEntry::Kind kind) = 0;
  // Asked before each batch of entries, maybe while another thread takes entries; true ends
  // the reading with ECANCELED.
  virtual bool cancelled() { return false; }
};

// The copy of a tree met the folder that it was writing into, as it does through a bind mount
// of one of the tree's own folders: it would never end.
class CopyIntoItself : public std::system_error {
public:
  CopyIntoItself() : std::system_error(EINVAL, std::generic_category()) {}
};

// An entry that its folder listed could not be read, or was gone when it was to be opened.
class EntryUnreadable : public std::system_error {
public:
  explicit EntryUnreadable(int code) : std::system_error(code, std::generic_category()) {}
};

// What a copy or a walk read of one entry below its top folder: the path from that folder as
// bytes ("/Notes/a.txt"; the folder itself has none) and the entry's status.
struct TreeEntry {
  std::string key;
  FileStatus status;
};

class WalkedTree; // platform/walked_tree.h

// What a copy made: the permissions the copy is to be given once in place, and, for a folder,
// every entry below it as the copy left it.
struct Copied {
  unsigned permissions = 0;
  std::vector<TreeEntry> entries;
};

// The system calls that a copy or a walk makes inside one call of the file system.
enum class TreeCall {
  status,     // reads an entry's status
  list,       // opens and reads a folder
  read,       // opens a file, or reads a link
  makeFolder, // makes a folder
  create,     // makes a file, a link or a node
  link,       // gives a file one more name
  write,      // copies a file's data
  attributes, // copies extended attributes
  permissions,
  times,
};
// Hears each of those calls just before it is made, from the thread that makes it, with the
// path it reaches (for a copy: the path of the entry it makes). A std::system_error thrown
// from it is that call's failure. For tests: they watch and fail what happens inside.
using TreeWatcher = std::function<void(TreeCall call, const std::string& path)>;

// A folder held open: calls made relative to it reach this very folder even when its path is
// renamed, or replaced by a link, meanwhile.
class PinnedFolder {
public:
  PinnedFolder(int descriptor, std::string path)
      : descriptor_(descriptor), path_(std::move(path)) {}
  PinnedFolder(PinnedFolder&& other) noexcept
      : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}
  PinnedFolder& operator=(PinnedFolder&&) = delete;
  PinnedFolder(const PinnedFolder&) = delete;
  PinnedFolder& operator=(const PinnedFolder&) = delete;
  ~PinnedFolder();

  int descriptor() const { return descriptor_; }
  // Where it was when it was pinned; for messages only, never for reaching it again.
  const std::string& path() const { return path_; }
  // The path of an entry inside it, as it was when pinned.
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

private:
  int descriptor_;
  std::string path_;
};

// The file-system calls of the filing engine. Every failure is a std::system_error carrying
// the errno; nothing is returned as a code. Paths are absolute, in bytes; names are single
// components inside a pinned folder.
class FileSystem {
public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // The status of path itself; throws when it cannot be read.
  virtual FileStatus status(const std::string& path) = 0;
  // The status of the pinned folder, or of the entry name inside it (not followed).
  virtual FileStatus status(const PinnedFolder& folder, const std::string& name = "") = 0;
  // True when something exists at path, a final link followed (a dangling link is absent).
  virtual bool exists(const std::string& path) = 0;
  // The text of the symbolic link at path; throws when it is no link or cannot be read.
  virtual std::string linkTarget(const std::string& path) = 0;
  // Every entry of the folder but "." and "..", hidden ones included; throws when unreadable.
  virtual std::vector<DirectoryEntry> list(const std::string& path) = 0;
  // The same of a pinned folder, however deep it lies.
  virtual std::vector<DirectoryEntry> list(const PinnedFolder& folder) = 0;
  // The entries of list(path), handed to the sink a batch at a time rather than gathered;
  // throws as list does, or ECANCELED once the sink asks to stop.
  virtual void scan(const std::string& path, EntrySink& sink);
  // Up to limit bytes of a regular file; throws when it cannot be read.
  virtual std::string read(const std::string& path, std::size_t limit) = 0;

  // Opens the folder at path without following any link on the way: ELOOP where a link is
  // met, ENOTDIR where something else than a folder is.
  virtual PinnedFolder pin(const std::string& path) = 0;
  // Opens the folder name inside folder, a link there refused with ELOOP.
  virtual PinnedFolder pin(const PinnedFolder& folder, const std::string& name) = 0;
  // Creates exactly one folder with exactly these permissions; throws when it cannot.
  virtual void makeFolder(const PinnedFolder& in, const std::string& name,
                          unsigned permissions) = 0;
  // Copies a file or a whole tree to a name that does not exist yet: permissions, times and
  // extended attributes kept, links copied as links, hard links inside the tree kept linked.
  // A copied folder itself stays open to its owner, since a folder without write permission
  // cannot be moved to another folder; returns the permissions that the copy must be given
  // (setPermissions) once it is in place, and the status of every entry below a copied folder
  // as the copy left it, read by its name. Throws CopyIntoItself rather than descend into
  // `in`, EntryUnreadable where an entry it made was gone before it was read, or else the first
  // failure, once all of the copy's work has stopped, and leaves what it made so far.
  virtual Copied copy(const std::string& from, const PinnedFolder& in, const std::string& name,
                      const TreeWatcher& watcher) = 0;
  Copied copy(const std::string& from, const PinnedFolder& in, const std::string& name) {
    return copy(from, in, name, {});
  }
  // Every entry below the pinned folder, hidden ones included, links read as themselves and
  // never entered, each read relative to its open folder, however deep. Throws EntryUnreadable
  // where an entry went between its listing and its reading, another error where a folder
  // cannot be listed.
  virtual WalkedTree walk(const PinnedFolder& folder, const TreeWatcher& watcher) = 0;
  WalkedTree walk(const PinnedFolder& folder);
  // Gives the pinned folder these permissions.
  virtual void setPermissions(const PinnedFolder& folder, unsigned permissions) = 0;
  // True when we may change the item at path itself (for a folder: its entries).
  virtual bool writable(const std::string& path) = 0;
  // Removes a file or a whole tree without following links; throws on the first failure.
  virtual void remove(const PinnedFolder& in, const std::string& name) = 0;
  // Renames atomically, failing with EEXIST rather than replacing and EXDEV across volumes.
  virtual void renameExclusive(const std::string& from, const PinnedFolder& to,
                               const std::string& name) = 0;
  virtual void renameExclusive(const PinnedFolder& fromFolder, const std::string& fromName,
                               const PinnedFolder& to, const std::string& name) = 0;

  // Staging folders, where a copy is made before it takes its name. makeStaging creates one,
  // owner-only, and holds it until the returned pin closes: recorded as ours, so that what a
  // killed program left can be told from a look-alike, and held, so that no cleanup takes it
  // while it fills. Throws when the folder cannot be made.
  virtual PinnedFolder makeStaging(const PinnedFolder& in, const std::string& name) = 0;
  // Removes a staging folder that is still held, and its record; throws on the first failure,
  // leaving the record for a later cleanup.
  virtual void removeStaging(const PinnedFolder& in, const std::string& name) = 0;
  // Removes the staging folders that a killed program left: recorded when made, still the very
  // folder recorded, named as staging folders are, and held by no one. Those inside `in`, or
  // all that are recorded. What cannot be removed now stays recorded.
  virtual void removeLeftovers(const PinnedFolder& in) = 0;
  virtual void removeLeftovers() = 0;
  // Makes every copy of this process, running or to come, stop at its next entry or chunk of
  // data with ECANCELED: the program is ending.
  virtual void cancelCopies() = 0;

  // Moves the item to the user's Trash; throws when the Trash refuses it.
  virtual void trash(const std::string& path) = 0;
  // The current user's home folder.
  virtual std::string home() = 0;
};

} // namespace tallowmere
