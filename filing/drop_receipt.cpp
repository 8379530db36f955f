#include "filing/drop_receipt.h"

#include "filing/filing.h"
#include "filing/messages.h"
#include "platform/issue.h"

#include <optional>
#include <utility>
#include <vector>

namespace tallowmere {

DropReceipt::Version::Version(const FileStatus& status)
    : kind(static_cast<std::uint16_t>(status.kind())), identity{status.device, status.node,
                                                                status.birth.seconds,
                                                                status.birth.nanos},
      size(status.size), modified(status.modified.seconds), modifiedNS(status.modified.nanos),
      changed(status.changed.seconds), changedNS(status.changed.nanos) {}

DropReceipt::Version::Version(FileSystem& fs, const Url& location) {
  try {
    *this = Version(fs.status(location.path()));
  } catch (const std::system_error&) {
    throw Issue(message::missing);
  }
}

namespace {

// Every entry below the pinned folder as the file system reads it now.
std::vector<TreeEntry> walked(FileSystem& fs, const PinnedFolder& folder) {
  try {
    return fs.walk(folder);
  } catch (const EntryUnreadable&) {
    throw Issue(message::missing);
  }
}

} // namespace

DropReceipt::Snapshot DropReceipt::snapshot(FileSystem& fs, const Url& folder) {
  std::optional<PinnedFolder> pinned;
  try {
    pinned.emplace(fs.pin(folder.path()));
  } catch (const std::system_error&) {
    throw Issue(message::missing);
  }
  return snapshot(fs, *pinned);
}

DropReceipt::Snapshot DropReceipt::snapshot(FileSystem& fs, const PinnedFolder& folder) {
  return snapshot(walked(fs, folder));
}

DropReceipt::Snapshot DropReceipt::snapshot(std::vector<TreeEntry> entries) {
  Snapshot result;
  result.reserve(entries.size());
  for (auto& entry : entries)
    result.insert_or_assign(std::move(entry.key), Version(entry.status));
  return result;
}

bool DropReceipt::unchanged(FileSystem& fs, const PinnedFolder& copy) const {
  // Compared entry by entry as read: no second map is built.
  const auto now = walked(fs, copy);
  if (now.size() != children_.size()) return false;
  for (const auto& entry : now) {
    const auto kept = children_.find(entry.key);
    if (kept == children_.end() || kept->second != Version(entry.status)) return false;
  }
  return true;
}

std::optional<Url> DropReceipt::undo(FileSystem& fs, const TrashAction& trash) const {
  const Version now(fs, output_);
  if (now.identity != version_.identity) throw Issue(message::replaced);

  if (moved_) {
    const Url back = source_.deletingLastPathComponent();
    return Filing::transfer(fs, output_, back, back, true).output;
  }

  if (now != version_) throw Issue(message::copyChanged);
  if (now.kind == FileStatus::directory) {
    std::optional<PinnedFolder> copy;
    Identity pinned;
    try {
      copy.emplace(fs.pin(output_.path()));
      pinned = Version(fs.status(*copy)).identity;
    } catch (const std::system_error&) {
      throw Issue(message::missing);
    }
    if (pinned != version_.identity || !unchanged(fs, *copy)) throw Issue(message::copyChanged);
  }
  trash(output_);
  return std::nullopt;
}

std::optional<Url> DropReceipt::undo(FileSystem& fs) const {
  return undo(fs, [&fs](const Url& location) { fs.trash(location.path()); });
}

} // namespace tallowmere
