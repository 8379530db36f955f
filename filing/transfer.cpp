#include "filing/filing.h"

#include "filing/messages.h"
#include "filing/receipt_access.h"
#include "platform/issue.h"
#include "platform/text.h"

#include <cstring>

namespace tallowmere::Filing {
namespace {

// The kind rule: only a plain file or an ordinary folder may be filed. Returns isFolder.
bool acceptableKind(FileSystem& fs, const Url& item) {
  const FileStatus status = fs.status(item.path());
  const bool folder = status.kind() == FileStatus::directory;
  const bool file = status.kind() == FileStatus::regular;
  // lstat describes a link as itself, so a link is neither; packages and alias files do not
  // exist here, and a volume is the root of a mount.
  if ((!folder && !file) || status.mountRoot) throw Issue(message::ordinaryItem);
  return folder;
}

DropReceipt::Identity identityOf(const FileStatus& status) {
  return DropReceipt::Version(status).identity;
}

void refuseHomeAndInside(FileSystem& fs, const PinnedFolder& destination,
                         const DropReceipt::Identity& expected) {
  // The home folder as itself: a HOME that is a link names the folder behind it.
  const Url home = canonical(fs, Url::file(fs.home(), true));
  if (DropReceipt::Version(fs, home).identity == expected) throw Issue(message::insideHome);
  // Up the folders that really hold the destination, one ".." after another, whatever the
  // paths say; the destination itself comes first.
  try {
    std::optional<PinnedFolder> cursor;
    DropReceipt::Identity here = identityOf(fs.status(destination));
    for (const PinnedFolder* at = &destination;; at = &*cursor) {
      if (here == expected) throw Issue(message::insideItself);
      PinnedFolder parent = fs.pin(*at, "..");
      const DropReceipt::Identity above = identityOf(fs.status(parent));
      if (above == here) return; // the root is its own parent
      cursor.emplace(std::move(parent));
      here = above;
    }
  } catch (const std::system_error&) {
    throw Issue(message::missing);
  }
}

[[noreturn]] void renameFailed(const std::system_error& error) {
  const int code = error.code().value();
  if (code == EEXIST) throw Issue(message::nameTaken);
  if (code == EXDEV) throw Issue(message::oneVolume);
  const auto& category = error.code().category();
  const bool posix = category == std::generic_category() || category == std::system_category();
  const bool known = posix && code > 0 && ::strerrorname_np(code) != nullptr;
  throw std::system_error(known ? code : EIO, std::generic_category());
}

// Reads through a pinned folder what the rename will take or has made.
DropReceipt::Version versionIn(FileSystem& fs, const PinnedFolder& folder,
                               const std::string& name) {
  try {
    return DropReceipt::Version(fs.status(folder, name));
  } catch (const std::system_error&) {
    throw Issue(message::missing);
  }
}

// Holds the checked destination open, so that the item goes into the folder that was checked
// even if its path is swapped for a link before the rename. The folder must be reached
// without any link and be the very folder that the check saw.
PinnedFolder pinDestination(FileSystem& fs, const Url& destination, const FileStatus& seen) {
  try {
    PinnedFolder pinned = fs.pin(destination.path());
    if (identityOf(fs.status(pinned)) != identityOf(seen)) throw Issue(message::destinationChanged);
    return pinned;
  } catch (const std::system_error& error) {
    internal::destinationFailed(error);
  }
}

// Makes the staging folder and removes it on every way out, holding it in between; its own
// failure never replaces the result.
class Staging {
public:
  Staging(FileSystem& fs, const PinnedFolder& destination) : fs_(fs), destination_(destination) {}
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() {
    if (!folder_) return;
    try {
      fs_.removeStaging(destination_, name_);
    } catch (...) {
    }
    // Held until here: the folder is let go only once the removal ran.
    folder_.reset();
  }
  const PinnedFolder& make(const std::string& name) {
    folder_.emplace(fs_.makeStaging(destination_, name));
    name_ = name;
    return *folder_;
  }

private:
  FileSystem& fs_;
  const PinnedFolder& destination_;
  std::string name_;
  std::optional<PinnedFolder> folder_;
};

// The message for a rename that failed, for what the user can do about it.
[[noreturn]] void placingFailed(FileSystem& fs, const std::system_error& error, const Url& item,
                                bool move, bool isFolder) {
  const auto code = error.code();
  // Moving a folder to another folder rewrites its "..", which needs write permission on the
  // folder itself (a move into the folder that holds it meets the collision first).
  if (move && isFolder && code == std::errc::permission_denied && !fs.writable(item.path()))
    throw Issue(message::readOnlyFolder(item.lastPathComponent()));
  if (code == std::errc::no_such_file_or_directory) {
    bool itemThere = true;
    try {
      if (move) fs.status(item.path());
    } catch (const std::system_error&) {
      itemThere = false;
    }
    throw Issue(itemThere ? message::destinationChanged : message::missing);
  }
  renameFailed(error);
}

// Gives a copied folder, now in place under `name`, the permissions of its original: only now,
// since a folder without write permission could not have been moved out of the staging folder.
// False when the item there is no longer the copy, which is then left alone.
bool givePermissions(FileSystem& fs, const PinnedFolder& destination, const std::string& name,
                     const DropReceipt::Identity& expected, unsigned permissions) {
  std::optional<PinnedFolder> placed;
  FileStatus status;
  try {
    placed.emplace(fs.pin(destination, name));
    status = fs.status(*placed);
  } catch (const std::system_error&) {
    return false;
  }
  if (identityOf(status) != expected) return false;
  if ((status.mode & 07777) != permissions) fs.setPermissions(*placed, permissions);
  return true;
}

// Moves the copy at `name` back to the staging folder; false when it is not the copy or stays.
bool takeBack(FileSystem& fs, const PinnedFolder& destination, const std::string& name,
              const PinnedFolder& stagingFolder, const std::string& payload,
              const DropReceipt::Identity& expected) {
  try {
    if (versionIn(fs, destination, name).identity != expected) return false;
    fs.renameExclusive(destination, name, stagingFolder, payload);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace

Result transfer(FileSystem& fs, const Url& item, const Url& to, const Url& under, bool move) {
  if (!item.isFileURL()) throw Issue(message::dropFromFileManager);
  const bool isFolder = acceptableKind(fs, item);
  const auto [destination, seen] = internal::checkedFolder(fs, to, under);
  const PinnedFolder pinned = pinDestination(fs, destination, seen);
  DropReceipt::Identity expected = DropReceipt::Version(fs, item).identity;
  if (isFolder) refuseHomeAndInside(fs, pinned, expected);

  const std::string name = item.lastPathComponent();
  const Url target = destination.appending(name, isFolder);
  if (fs.exists(target.path()))
    throw Issue(message::alreadyExists(name, destination.lastPathComponent()));

  Staging staging(fs, pinned);
  const PinnedFolder* stagingFolder = nullptr;
  constexpr const char* payload = "payload";
  DropReceipt::Snapshot children;
  unsigned permissions = 0;
  if (!move) {
    // What killed copies left here goes first; a failure there never stops this one.
    try {
      fs.removeLeftovers(pinned);
    } catch (const std::exception&) {
    }
    const std::string stagingName = std::string(stagingPrefix) + newUuid();
    try {
      stagingFolder = &staging.make(stagingName);
    } catch (const std::system_error& error) {
      internal::destinationFailed(error); // removed since it was pinned
    }
    Copied copied;
    try {
      copied = fs.copy(item.path(), *stagingFolder, payload);
    } catch (const CopyIntoItself&) {
      throw Issue(message::insideItself);
    } catch (const EntryUnreadable&) {
      throw Issue(message::missing); // something took an entry out of the staging folder
    }
    permissions = copied.permissions;
    // Each entry as the copy left it, read while it was copied.
    if (isFolder) children = detail::ReceiptAccess::snapshot(std::move(copied.entries));
    expected = versionIn(fs, *stagingFolder, payload).identity;
  }

  // The path must still lead to the pinned folder.
  if (identityOf(internal::checkedFolder(fs, to, under).second) != identityOf(seen))
    throw Issue(message::destinationChanged);
  const auto placed =
      move ? DropReceipt::Version(fs, item) : versionIn(fs, *stagingFolder, payload);
  if (placed.identity != expected) throw Issue(message::itemChanged);
  try {
    if (move)
      fs.renameExclusive(item.path(), pinned, name);
    else
      fs.renameExclusive(*stagingFolder, payload, pinned, name);
  } catch (const std::system_error& error) {
    placingFailed(fs, error, item, move, isFolder);
  }

  Result result{target, std::nullopt};
  if (!move && isFolder) {
    try {
      if (!givePermissions(fs, pinned, name, expected, permissions)) return result;
    } catch (const std::system_error&) {
      // A copy without its permissions is not the copy that was asked for: take it back for
      // the staging folder's removal, and fail as if nothing had happened.
      if (takeBack(fs, pinned, name, *stagingFolder, payload, expected)) throw;
      return result; // in place, and it cannot be undone
    }
  }
  try {
    const auto version = versionIn(fs, pinned, name);
    if (version.identity == expected)
      result.receipt =
          detail::ReceiptAccess::make(item, target, move, version, std::move(children));
  } catch (const std::exception&) {
    // The item is in place; without a verified version the drop just cannot be undone.
  }
  return result;
}

} // namespace tallowmere::Filing
