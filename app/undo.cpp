#include "app/app.h"

namespace tallowmere {

void App::revealLast() {
  if (lastResult) platform_.services.reveal({lastResult->path()});
}

void App::undo() {
  if (busy || !receipt) return;
  const DropReceipt r = *receipt;
  busy = true;
  note(r.moved() ? "Restoring\u2026" : "Checking copy\u2026");
  auto& loop = platform_.loop;
  auto& fs = platform_.fs;
  loop.global().async([&loop, &fs, r, weak = weak_from_this()] {
    std::optional<std::optional<Url>> result;
    std::string error;
    try {
      result = r.undo(fs);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    loop.post([weak, moved = r.moved(), result = std::move(result), error] {
      if (const auto self = weak.lock()) self->undone(moved, result, error);
    });
  });
}

void App::undone(bool moved, const std::optional<std::optional<Url>>& result,
                 const std::string& error) {
  busy = false;
  if (ending) {
    platform_.services.terminate();
    return;
  }
  if (!result) {
    note("Undo cancelled");
    alert(error);
    return;
  }
  lastResult = *result;
  receipt.reset();
  note(moved ? "Move undone" : "Copy moved to Trash");
}

} // namespace tallowmere
