#pragma once

#include "platform/file_system.h"
#include "platform/url.h"
#include "platform/walked_tree.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

namespace detail {
struct ReceiptAccess;
}

// The record of one completed drop: where the item came from, where it went, and enough of
// its state on disk to tell later whether it is still the same, untouched item.
class DropReceipt {
public:
  // What makes an item the same item, whatever its name and place.
  struct Identity {
    std::uint64_t device = 0; // the full st_dev
    std::uint64_t node = 0;
    std::int64_t created = 0; // birth time; 0 where the file system keeps none
    std::int64_t nanos = 0;
    bool operator==(const Identity&) const = default;
  };

  // The identity plus everything that a change of content or metadata alters.
  struct Version {
    std::uint16_t kind = 0; // st_mode & S_IFMT
    Identity identity;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t modifiedNS = 0;
    std::int64_t changed = 0;
    std::int64_t changedNS = 0;

    Version() = default;
    // Reads the location itself, a final link not followed; Issue "The item is missing or
    // inaccessible." when it cannot be read.
    Version(FileSystem& fs, const Url& location);
    explicit Version(const FileStatus& status);
    bool operator==(const Version&) const = default;

    // Every field, in one order, for what stores or hashes a version whole.
    template <typename Visit> void eachField(Visit&& visit) { fields(*this, visit); }
    template <typename Visit> void eachField(Visit&& visit) const { fields(*this, visit); }

  private:
    template <typename Self, typename Visit> static void fields(Self& v, Visit& visit) {
      visit(v.kind);
      visit(v.identity.device);
      visit(v.identity.node);
      visit(v.identity.created);
      visit(v.identity.nanos);
      visit(v.size);
      visit(v.modified);
      visit(v.modifiedNS);
      visit(v.changed);
      visit(v.changedNS);
    }
  };

  // Every entry below a folder under its relative path bytes ("/Notes/a.txt"), each status
  // standing for the Version made of it.
  using Snapshot = WalkedTree;
  // A snapshot kept small, as a receipt outlives the program: one 64-bit hash of each entry's
  // key and version, sorted. Equal snapshots have equal digests; unequal ones differ but for a
  // collision of 64-bit hashes.
  using Digest = std::vector<std::uint64_t>;
  static Digest digest(const Snapshot& snapshot);

  // Moves a location to the Trash, or throws.
  using TrashAction = std::function<void(const Url&)>;

  const Url& source() const { return source_; }
  const Url& output() const { return output_; }
  bool moved() const { return moved_; }

  // Reverses the drop: a moved item goes back to its folder, an untouched copy goes to the
  // Trash. Returns where a moved-back item now is, none after a copy was trashed.
  std::optional<Url> undo(FileSystem& fs, const TrashAction& trash) const;
  // The same with the file system's own Trash.
  std::optional<Url> undo(FileSystem& fs) const;

private:
  friend struct detail::ReceiptAccess;

  DropReceipt(Url source, Url output, bool moved, Version version, Snapshot children)
      : source_(std::move(source)), output_(std::move(output)), moved_(moved), version_(version),
        children_(std::move(children)) {}
  DropReceipt(Url source, Url output, bool moved, Version version, Digest children)
      : source_(std::move(source)), output_(std::move(output)), moved_(moved), version_(version),
        digest_(std::move(children)) {}

  // Every entry below the folder, hidden ones included, links recorded and never entered.
  static Snapshot snapshot(FileSystem& fs, const Url& folder);
  // The same of a pinned folder, read by names relative to it, however deep the tree goes.
  static Snapshot snapshot(FileSystem& fs, const PinnedFolder& folder);
  // The snapshot of what a copy or a walk read.
  static Snapshot snapshot(const std::vector<TreeEntry>& entries);
  // True when the pinned copy holds exactly what kept recorded, each entry unchanged.
  static bool unchanged(FileSystem& fs, const PinnedFolder& copy, const Snapshot& kept);

  Url source_;
  Url output_;
  bool moved_ = false;
  Version version_;
  Snapshot children_;
  // In place of children_ in a receipt made again from its digest.
  std::optional<Digest> digest_;
};

} // namespace tallowmere
