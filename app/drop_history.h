#pragma once

#include "filing/receipt_record.h"
#include "platform/loop.h"
#include "platform/services.h"
#include "platform/url.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// One drop of the history, as the menu lists it.
struct DropEntry {
  enum class Standing : std::uint8_t {
    undoable,   // its receipt may undo it
    undone,     // it was undone
    refused,    // its item changed since: the undo was refused for good
    unverified, // the drop gave no receipt
  };

  std::uint64_t id = 0;  // numbers the drops of the history, never one twice
  std::int64_t when = 0; // seconds since the epoch
  Url source = Url::file("/");
  Url output = Url::file("/");
  bool moved = false;
  // Shared, as a copied folder's digest may be large and the entries are copied to be saved.
  std::shared_ptr<const ReceiptRecord> receipt; // null: the drop gave none
  Standing standing = Standing::unverified;
  std::string refusal;     // why an undo was refused for good
  std::optional<Url> item; // where its item is now; none once a copy went to the Trash

  bool operator==(const DropEntry& other) const;
};

// The last drops, newest first, with the receipts that undo them; kept in the state file
// "history" so that they outlive the program. Each change is saved whole off the main thread;
// the oldest drops are left out of the file when it would pass its size. A missing file reads as
// no drops, a damaged one too, told once on standard error. Main thread only.
class DropHistory {
public:
  static constexpr const char* fileName = "history";
  static constexpr std::size_t capacity = 10;
  static constexpr std::size_t sizeLimit = 16 * 1024 * 1024;

  // The loop and services must outlive the history and the saves it queues.
  DropHistory(Loop& loop, Services& services);
  DropHistory(const DropHistory&) = delete;
  DropHistory& operator=(const DropHistory&) = delete;

  const std::vector<DropEntry>& entries() const { return entries_; }
  // The entry with this number; null when it is not (or no longer) in the history.
  const DropEntry* find(std::uint64_t id) const;

  // A new drop goes first; the oldest beyond the capacity go. Returns its number.
  std::uint64_t add(DropEntry entry);
  // Changes the entry with this number and saves; nothing when it is gone.
  void update(std::uint64_t id, const std::function<void(DropEntry&)>& change);

  // The file's bytes for these entries, the oldest left out until it fits the limit; and the
  // entries again, std::runtime_error for bytes that are not such a file.
  static std::string encode(std::vector<DropEntry> entries, std::size_t limit = sizeLimit);
  static std::vector<DropEntry> decode(std::string_view bytes);

private:
  void save();

  Services& services_;
  std::shared_ptr<Queue> saver_;
  std::vector<DropEntry> entries_;
  std::uint64_t next_ = 1;
};

} // namespace tallowmere
