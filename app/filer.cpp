#include "app/filer.h"

#include "app/messages.h"
#include "filing/messages.h"

#include <chrono>
#include <exception>

namespace tallowmere {

std::shared_ptr<Filer> Filer::create(Loop& loop, FileSystem& fs, Services& services) {
  return std::make_shared<Filer>(Key(), loop, fs, services);
}

namespace {

// Refusals that no later undo can overcome: the item is not the one that was dropped.
bool forGood(const std::string& reason) {
  return reason == message::replaced || reason == message::copyChanged;
}

} // namespace

Filer::Filer(Key, Loop& loop, FileSystem& fs, Services& services)
    : clock([] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      }),
      loop_(loop), fs_(fs), services_(services), history_(loop, services) {
  // The last drop of an earlier run is the last drop still.
  if (history_.entries().empty()) return;
  const DropEntry& newest = history_.entries().front();
  lastResult_ = newest.item;
  if (newest.standing == DropEntry::Standing::undoable && newest.receipt) {
    receipt_ = newest.receipt->receipt();
    receiptEntry_ = newest.id;
  }
}

void Filer::say(const std::string& text) {
  if (const auto call = note) call(text);
}

void Filer::tell(const std::string& text) {
  if (const auto call = alert) call(text);
}

void Filer::transfer(const Url& item, const Url& destination, const Url& root, bool move) {
  if (busy_) return;
  busy_ = true;
  say(move ? message::moving : message::copying);
  auto& loop = loop_;
  auto& fs = fs_;
  loop.global().async([&loop, &fs, item, destination, root, move, weak = weak_from_this()] {
    TransferOutcome outcome = Failure{};
    std::shared_ptr<const ReceiptRecord> record;
    try {
      outcome = Filing::transfer(fs, item, destination, root, move);
      // The history's record, whose digest of a large copy takes a while, is made here too.
      if (const auto& receipt = std::get<Filing::Result>(outcome).receipt)
        record = std::make_shared<const ReceiptRecord>(ReceiptRecord::of(*receipt));
    } catch (const std::exception& failure) {
      outcome = Failure{failure.what()};
    }
    loop.post(
        [weak, item, destination, move, outcome = std::move(outcome), record = std::move(record)] {
          if (const auto self = weak.lock())
            self->transferred(item, destination, move, outcome, record);
        });
  });
}

void Filer::transferred(const Url& item, const Url& destination, bool move,
                        const TransferOutcome& outcome,
                        const std::shared_ptr<const ReceiptRecord>& record) {
  if (const auto call = returned) call();
  busy_ = false;
  if (ending_) {
    services_.terminate();
    return;
  }
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    if (const auto call = failed) call();
    say(message::transferFailed);
    tell(failure->reason);
    return;
  }
  const auto& result = std::get<Filing::Result>(outcome);
  lastResult_ = result.output;
  receipt_ = result.receipt;
  DropEntry entry;
  entry.when = clock ? clock() : 0;
  entry.source = result.receipt ? result.receipt->source() : item;
  entry.output = result.output;
  entry.moved = move;
  entry.receipt = result.receipt ? record : nullptr;
  entry.standing = entry.receipt ? DropEntry::Standing::undoable : DropEntry::Standing::unverified;
  entry.item = result.output;
  receiptEntry_ = history_.add(std::move(entry));
  if (!receipt_) receiptEntry_.reset();
  say(message::filedNote(move, result.output.hasDirectoryPath(), result.receipt.has_value()));
  if (const auto call = filed) call(destination, result.output);
}

bool Filer::reveal() {
  return lastResult_ && services_.reveal({lastResult_->path()});
}

void Filer::undo(std::function<void(const UndoOutcome&)> done) {
  if (busy_ || !receipt_) return;
  run(*receipt_, receiptEntry_, std::move(done));
}

void Filer::undoEntry(std::uint64_t id, std::function<void(const UndoOutcome&)> done) {
  if (busy_) return;
  if (receiptEntry_ == id && receipt_) {
    run(*receipt_, id, std::move(done));
    return;
  }
  const DropEntry* entry = history_.find(id);
  if (!entry || entry->standing != DropEntry::Standing::undoable || !entry->receipt) return;
  run(entry->receipt->receipt(), id, std::move(done));
}

bool Filer::revealEntry(std::uint64_t id) {
  const DropEntry* entry = history_.find(id);
  return entry && entry->item && services_.reveal({entry->item->path()});
}

void Filer::run(const DropReceipt& r, std::optional<std::uint64_t> entry,
                std::function<void(const UndoOutcome&)> done) {
  busy_ = true;
  say(r.moved() ? message::restoring : message::checkingCopy);
  auto& loop = loop_;
  auto& fs = fs_;
  loop.global().async([&loop, &fs, r, entry, weak = weak_from_this(), done = std::move(done)] {
    UndoOutcome outcome = Failure{};
    try {
      outcome = Restored{r.undo(fs)};
    } catch (const std::exception& failure) {
      outcome = Failure{failure.what()};
    }
    loop.post(
        [weak, moved = r.moved(), entry, outcome = std::move(outcome), done = std::move(done)] {
          if (const auto self = weak.lock()) self->undone(moved, entry, outcome, done);
        });
  });
}

void Filer::undone(bool moved, std::optional<std::uint64_t> entry, const UndoOutcome& outcome,
                   const std::function<void(const UndoOutcome&)>& done) {
  busy_ = false;
  // A refusal that a later try may overcome (a name taken, the item away) leaves the entry.
  const auto* failure = std::get_if<Failure>(&outcome);
  if (entry && (!failure || forGood(failure->reason))) {
    history_.update(*entry, [&](DropEntry& drop) {
      if (failure) {
        drop.standing = DropEntry::Standing::refused;
        drop.refusal = failure->reason;
      } else {
        drop.standing = DropEntry::Standing::undone;
        drop.item = std::get<Restored>(outcome).item;
      }
    });
  }
  if (ending_) {
    if (done) done(outcome);
    services_.terminate();
    return;
  }
  if (failure) {
    say(message::undoCancelled);
    // Whoever waits hears it before the alert, which waits for the user.
    if (done) done(outcome);
    tell(failure->reason);
    return;
  }
  // An older drop undone leaves the last one as it stands.
  if (!entry || entry == receiptEntry_) {
    lastResult_ = std::get<Restored>(outcome).item;
    receipt_.reset();
    receiptEntry_.reset();
  }
  say(moved ? message::moveUndone : message::copyTrashed);
  if (done) done(outcome);
}

void Filer::end() {
  ending_ = true;
  if (!busy_) {
    services_.terminate();
    return;
  }
  // An undo runs to its end; a copy stops, and its transfer removes what it staged.
  fs_.cancelCopies();
}

} // namespace tallowmere
