#include "app/filer.h"

#include "app/messages.h"

#include <exception>

namespace tallowmere {

std::shared_ptr<Filer> Filer::create(Loop& loop, FileSystem& fs, Services& services) {
  return std::make_shared<Filer>(Key(), loop, fs, services);
}

Filer::Filer(Key, Loop& loop, FileSystem& fs, Services& services)
    : loop_(loop), fs_(fs), services_(services) {}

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
    try {
      outcome = Filing::transfer(fs, item, destination, root, move);
    } catch (const std::exception& failure) {
      outcome = Failure{failure.what()};
    }
    loop.post([weak, destination, move, outcome = std::move(outcome)] {
      if (const auto self = weak.lock()) self->transferred(destination, move, outcome);
    });
  });
}

void Filer::transferred(const Url& destination, bool move, const TransferOutcome& outcome) {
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
  say(message::filedNote(move, result.output.hasDirectoryPath(), result.receipt.has_value()));
  if (const auto call = filed) call(destination, result.output);
}

bool Filer::reveal() {
  return lastResult_ && services_.reveal({lastResult_->path()});
}

void Filer::undo(std::function<void(const UndoOutcome&)> done) {
  if (busy_ || !receipt_) return;
  const DropReceipt r = *receipt_;
  busy_ = true;
  say(r.moved() ? message::restoring : message::checkingCopy);
  auto& loop = loop_;
  auto& fs = fs_;
  loop.global().async([&loop, &fs, r, weak = weak_from_this(), done = std::move(done)] {
    UndoOutcome outcome = Failure{};
    try {
      outcome = Restored{r.undo(fs)};
    } catch (const std::exception& failure) {
      outcome = Failure{failure.what()};
    }
    loop.post([weak, moved = r.moved(), outcome = std::move(outcome), done = std::move(done)] {
      if (const auto self = weak.lock()) self->undone(moved, outcome, done);
    });
  });
}

void Filer::undone(bool moved, const UndoOutcome& outcome,
                   const std::function<void(const UndoOutcome&)>& done) {
  busy_ = false;
  if (ending_) {
    if (done) done(outcome);
    services_.terminate();
    return;
  }
  if (const auto* failure = std::get_if<Failure>(&outcome)) {
    say(message::undoCancelled);
    // Whoever waits hears it before the alert, which waits for the user.
    if (done) done(outcome);
    tell(failure->reason);
    return;
  }
  lastResult_ = std::get<Restored>(outcome).item;
  receipt_.reset();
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
