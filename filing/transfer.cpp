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

[[noreturn]] void renameFailed(const std::system_error& error) {
  const int code = error.code().value();
  if (code == EEXIST) throw Issue(message::nameTaken);
  if (code == EXDEV) throw Issue(message::oneVolume);
  const bool known = error.code().category() == std::generic_category() && code > 0 &&
                     ::strerrorname_np(code) != nullptr;
  throw std::system_error(known ? code : EIO, std::generic_category());
}

// Removes the staging folder on every way out; its own failure never replaces the result.
class Staging {
public:
  explicit Staging(FileSystem& fs) : fs_(fs) {}
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() {
    if (!folder_) return;
    try {
      fs_.remove(folder_->path());
    } catch (...) {
    }
  }
  void record(const Url& folder) { folder_ = folder; }

private:
  FileSystem& fs_;
  std::optional<Url> folder_;
};

} // namespace

Result transfer(FileSystem& fs, const Url& item, const Url& to, const Url& under, bool move) {
  if (!item.isFileURL()) throw Issue(message::dropFromFinder);
  const bool isFolder = acceptableKind(fs, item);
  const Url destination = checked(fs, to, under);
  DropReceipt::Identity expected = DropReceipt::Version(fs, item).identity;
  if (isFolder) refuseHomeAndInside(fs, destination, expected);

  const Url target = destination.appending(item.lastPathComponent(), isFolder);
  if (fs.exists(target.path()))
    throw Issue(
        message::alreadyExists(target.lastPathComponent(), destination.lastPathComponent()));

  Staging staging(fs);
  Url placed = item;
  DropReceipt::Snapshot children;
  if (!move) {
    const Url stagingFolder = destination.appendingFolder(".tallowmere-" + newUuid());
    fs.makeFolder(stagingFolder.path(), 0700);
    staging.record(stagingFolder);
    placed = stagingFolder.appending("payload", isFolder);
    fs.copy(item.path(), placed.path());
    if (isFolder) children = detail::ReceiptAccess::snapshot(fs, placed);
    expected = DropReceipt::Version(fs, placed).identity;
  }

  checked(fs, to, under);
  if (DropReceipt::Version(fs, placed).identity != expected) throw Issue(message::itemChanged);
  try {
    fs.renameExclusive(placed.path(), target.path());
  } catch (const std::system_error& error) {
    renameFailed(error);
  }

  Result result{target, std::nullopt};
  try {
    const DropReceipt::Version version(fs, target);
    if (version.identity == expected)
      result.receipt =
          detail::ReceiptAccess::make(item, target, move, version, std::move(children));
  } catch (const std::exception&) {
    // The item is in place; without a verified version the drop just cannot be undone.
  }
  return result;
}

} // namespace tallowmere::Filing
