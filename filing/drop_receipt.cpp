#include "filing/drop_receipt.h"

#include "filing/filing.h"
#include "filing/messages.h"
#include "platform/issue.h"

#include <algorithm>
#include <memory>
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
WalkedTree walked(FileSystem& fs, const PinnedFolder& folder) {
  try {
    return fs.walk(folder);
  } catch (const EntryUnreadable&) {
    throw Issue(message::missing);
  }
}

// FNV-1a over the bytes, each field fixed in width, so that no two keys or versions run into
// each other; then a final mix, since FNV's low bits alone spread poorly.
class Hash {
public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
      value_ = (value_ ^ p[i]) * 0x100000001b3ull;
  }
  template <class T> void field(T v) {
    for (std::size_t i = 0; i < sizeof v; ++i) {
      const auto byte = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
      bytes(&byte, 1);
    }
  }
  std::uint64_t value() const {
    std::uint64_t z = value_ + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }

private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

} // namespace

DropReceipt::Digest DropReceipt::digest(const Snapshot& snapshot) {
  Digest result;
  result.reserve(snapshot.size());
  snapshot.each([&result](const WalkedTree::Entry& entry) {
    // The bytes of the whole key, as digests kept by earlier runs were made of it.
    Hash hash;
    hash.field(entry.keySize());
    hash.bytes(entry.folder.data(), entry.folder.size());
    hash.bytes("/", 1);
    hash.bytes(entry.name.data(), entry.name.size());
    Version(entry.status).eachField([&hash](auto field) { hash.field(field); });
    result.push_back(hash.value());
  });
  std::sort(result.begin(), result.end());
  return result;
}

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
  return walked(fs, folder);
}

DropReceipt::Snapshot DropReceipt::snapshot(const std::vector<TreeEntry>& entries) {
  return WalkedTree::of(entries);
}

bool DropReceipt::unchanged(FileSystem& fs, const PinnedFolder& copy, const Snapshot& kept) {
  // Both in one order: compared entry by entry, nothing looked up.
  return kept.matches(walked(fs, copy), [](const FileStatus& then, const FileStatus& now) {
    return Version(then) == Version(now);
  });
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
    if (pinned != version_.identity) throw Issue(message::copyChanged);
    // A receipt read back from the history holds only a digest of its copy.
    if (digest_ ? digest(snapshot(fs, *copy)) != *digest_ : !unchanged(fs, *copy, children_))
      throw Issue(message::copyChanged);
  }
  trash(output_);
  return std::nullopt;
}

std::optional<Url> DropReceipt::undo(FileSystem& fs) const {
  return undo(fs, [&fs](const Url& location) { fs.trash(location.path()); });
}

} // namespace tallowmere
