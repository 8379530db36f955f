#include "filing/filing.h"

#include "filing/issue.h"
#include "filing/messages.h"
#include "filing/receipt_access.h"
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

void refuseHomeAndInside(FileSystem& fs, const Url& destination,
                         const DropReceipt::Identity& expected) {
  if (DropReceipt::Version(fs, Url::file(fs.home(), true)).identity == expected)
    throw Issue(message::insideHome);
  for (Url cursor = destination;; cursor = cursor.deletingLastPathComponent()) {
    if (DropReceipt::Version(fs, cursor).identity == expected) throw Issue(message::insideItself);
    if (cursor.path() == "/") return;
  }
}

DropReceipt::Identity identityOf(const FileStatus& status) {
  return DropReceipt::Version(status).identity;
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
    const int code = error.code().value();
    if (code == ELOOP || code == ENOTDIR) throw Issue(message::destinationChanged);
    throw;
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

} // namespace

Result transfer(FileSystem& fs, const Url& item, const Url& to, const Url& under, bool move) {
  if (!item.isFileURL()) throw Issue(message::dropFromFinder);
  const bool isFolder = acceptableKind(fs, item);
  const auto [destination, seen] = internal::checkedFolder(fs, to, under);
  const PinnedFolder pinned = pinDestination(fs, destination, seen);
  DropReceipt::Identity expected = DropReceipt::Version(fs, item).identity;
  if (isFolder) refuseHomeAndInside(fs, destination, expected);

  const std::string name = item.lastPathComponent();
  const Url target = destination.appending(name, isFolder);
  if (fs.exists(target.path()))
    throw Issue(message::alreadyExists(name, destination.lastPathComponent()));

  Staging staging(fs, pinned);
  const PinnedFolder* stagingFolder = nullptr;
  constexpr const char* payload = "payload";
  DropReceipt::Snapshot children;
  if (!move) {
    // What killed copies left here goes first; a failure there never stops this one.
    try {
      fs.removeLeftovers(pinned);
    } catch (const std::exception&) {
    }
    const std::string stagingName = std::string(stagingPrefix) + newUuid();
    stagingFolder = &staging.make(stagingName);
    fs.copy(item.path(), *stagingFolder, payload);
    if (isFolder)
      children = detail::ReceiptAccess::snapshot(
          fs, destination.appendingFolder(stagingName).appendingFolder(payload));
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
    renameFailed(error);
  }

  Result result{target, std::nullopt};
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
