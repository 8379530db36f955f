#pragma once

#include "app/drop_history.h"
#include "filing/drop_receipt.h"
#include "filing/filing.h"
#include "platform/file_system.h"
#include "platform/loop.h"
#include "platform/services.h"
#include "platform/url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tallowmere {

// Why a transfer or an undo did not happen, in the words the user reads.
struct Failure {
  std::string reason;
};

// Where an undone drop left its item: back where it came from, or none once the copy went to
// the Trash.
struct Restored {
  std::optional<Url> item;
};

using TransferOutcome = std::variant<Filing::Result, Failure>;
using UndoOutcome = std::variant<Restored, Failure>;

// The filing of drops: one transfer or undo at a time, off the main thread, the receipt of
// the last drop and where its item is now, and the history of the recent drops, each of which
// may be undone on its own, after a restart too. Main thread only. Owned through a shared_ptr, so
// that the work it queues can hold it weakly.
class Filer : public std::enable_shared_from_this<Filer> {
  struct Key {
    explicit Key() = default;
  };

public:
  // The loop, file system and services must outlive the filer and the work it queues.
  static std::shared_ptr<Filer> create(Loop& loop, FileSystem& fs, Services& services);
  Filer(Key, Loop& loop, FileSystem& fs, Services& services);
  Filer(const Filer&) = delete;
  Filer& operator=(const Filer&) = delete;

  // Files the item into the destination, a folder below root; the outcome comes back through
  // the slots. Only while not busy.
  void transfer(const Url& item, const Url& destination, const Url& root, bool move);
  // Reverses the last drop; nothing while busy or without a receipt. `done` hears the
  // outcome once it came back, after its status text and before its alert.
  void undo(std::function<void(const UndoOutcome&)> done = {});
  // Shows where the last drop's item is in the file manager; false when it has no place or
  // the file manager showed nothing.
  bool reveal();
  // The same for the drop of the history with this number; nothing for one that is not
  // undoable.
  void undoEntry(std::uint64_t id, std::function<void(const UndoOutcome&)> done = {});
  bool revealEntry(std::uint64_t id);
  // The program is to end: at once when nothing runs, else once the running work came back;
  // an undo runs to its end, a copy stops and its transfer removes what it staged.
  void end();

  // A transfer or an undo runs.
  bool busy() const { return busy_; }
  // The receipt of the last drop that can still be undone.
  const std::optional<DropReceipt>& receipt() const { return receipt_; }
  // Where the last drop or undo left its item; none when it went to the Trash.
  const std::optional<Url>& lastResult() const { return lastResult_; }
  // The recent drops, newest first.
  const DropHistory& history() const { return history_; }

  // The time of a drop, in seconds since the epoch; the system's clock unless a test sets one.
  std::function<std::int64_t()> clock;

  // The controller's slots, each called on the main thread.
  std::function<void(const std::string& text)> note;
  std::function<void(const std::string& text)> alert;
  // A transfer came back, told before anything else of it.
  std::function<void()> returned;
  // A transfer failed, told before its status text and alert; the earlier receipt stays.
  std::function<void()> failed;
  // A transfer filed its item at output in the destination, told after its status text.
  std::function<void(const Url& destination, const Url& output)> filed;

private:
  void transferred(const Url& item, const Url& destination, bool move,
                   const TransferOutcome& outcome,
                   const std::shared_ptr<const ReceiptRecord>& record);
  void run(const DropReceipt& r, std::optional<std::uint64_t> entry,
           std::function<void(const UndoOutcome&)> done);
  void undone(bool moved, std::optional<std::uint64_t> entry, const UndoOutcome& outcome,
              const std::function<void(const UndoOutcome&)>& done);
  void say(const std::string& text);
  void tell(const std::string& text);

  Loop& loop_;
  FileSystem& fs_;
  Services& services_;
  bool busy_ = false;
  bool ending_ = false; // asked to end; waits for the running transfer or undo
  std::optional<Url> lastResult_;
  std::optional<DropReceipt> receipt_;
  DropHistory history_;
  // The entry of the history that receipt_ undoes.
  std::optional<std::uint64_t> receiptEntry_;
};

} // namespace tallowmere
