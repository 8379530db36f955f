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

// One folder of the walk: held open, so that a tree of any depth is read by names alone.
struct Level {
  std::unique_ptr<PinnedFolder> owned; // none for the folder the walk was given
  const PinnedFolder* folder;
  std::string key;
  std::vector<DirectoryEntry> entries;
  std::size_t next = 0;
};

PinnedFolder pinEntry(FileSystem& fs, const PinnedFolder& folder, const std::string& name) {
  try {
    return fs.pin(folder, name);
  } catch (const std::system_error&) {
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
  for (const auto& [key, version] : snapshot) {
    Hash hash;
    hash.field(key.size());
    hash.bytes(key.data(), key.size());
    hash.field(version.kind);
    hash.field(version.identity.device);
    hash.field(version.identity.node);
    hash.field(version.identity.created);
    hash.field(version.identity.nanos);
    hash.field(version.size);
    hash.field(version.modified);
    hash.field(version.modifiedNS);
    hash.field(version.changed);
    hash.field(version.changedNS);
    result.push_back(hash.value());
  }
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
  Snapshot result;
  std::vector<Level> stack;
  stack.push_back({nullptr, &folder, std::string(), fs.list(folder)});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const std::string& name = level.entries[level.next++].name;
    Version version;
    try {
      version = Version(fs.status(*level.folder, name));
    } catch (const std::system_error&) {
      throw Issue(message::missing);
    }
    std::string key = level.key + "/" + name;
    if (version.kind == FileStatus::directory) {
      auto inner = std::make_unique<PinnedFolder>(pinEntry(fs, *level.folder, name));
      auto entries = fs.list(*inner);
      result.insert_or_assign(key, version);
      const PinnedFolder* at = inner.get();
      stack.push_back({std::move(inner), at, std::move(key), std::move(entries)});
    } else {
      result.insert_or_assign(std::move(key), version);
    }
  }
  return result;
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
    const Snapshot inside = snapshot(fs, *copy);
    if (digest_ ? digest(inside) != *digest_ : inside != children_)
      throw Issue(message::copyChanged);
  }
  trash(output_);
  return std::nullopt;
}

std::optional<Url> DropReceipt::undo(FileSystem& fs) const {
  return undo(fs, [&fs](const Url& location) { fs.trash(location.path()); });
}

} // namespace tallowmere
