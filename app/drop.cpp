#include "app/app.h"
#include "app/stop_timer.h"

#include "filing/filing.h"

namespace tallowmere {
namespace {

constexpr double slowTransferClose = 0.8;
constexpr double doneClose = 0.65;

} // namespace

DragOperationMask App::operation(DragInfo& info) {
  if (busy || !finderRoot) return DragOperation::none;
  if (info.pasteboardItems() != 1 || !info.offersFileURL()) return DragOperation::none;
  const DragOperationMask mask = info.sourceOperationMask();
  if (copyOnly) return mask & DragOperation::copy;
  if ((platform_.services.modifierFlags() & Modifier::option) != 0)
    return mask & DragOperation::copy;
  if ((mask & DragOperation::generic) != 0) return DragOperation::generic;
  if ((mask & DragOperation::move) != 0) return DragOperation::move;
  return mask & DragOperation::copy;
}

bool App::accept(const Url& item, const Url& destination, DragOperationMask operation) {
  if (operation == DragOperation::none || busy) return false;
  if (!finderRoot) return false;
  if (destination.path() == "/") return false;
  const bool move = (operation & (DragOperation::generic | DragOperation::move)) != 0;
  busy = true;
  stopTimer(dwell);
  stopTimer(dismiss);
  stopTimer(watcher);
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (views[i]->folder && views[i]->folder->path() == destination.path()) {
      truncate(static_cast<int>(i + 1));
      break;
    }
  }
  completed = true;
  note(move ? "Moving\u2026" : "Copying\u2026");
  dismiss = later(slowTransferClose, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->closeTree();
  });

  auto& loop = platform_.loop;
  auto& fs = platform_.fs;
  loop.global().async(
      [&loop, &fs, item, destination, root = *finderRoot, move, weak = weak_from_this()] {
        std::optional<Filing::Result> result;
        std::string error;
        try {
          result = Filing::transfer(fs, item, destination, root, move);
        } catch (const std::exception& failure) {
          error = failure.what();
        }
        loop.post([weak, destination, move, result = std::move(result), error] {
          if (const auto self = weak.lock()) self->transferred(destination, move, result, error);
        });
      });
  return true;
}

void App::transferred(const Url& destination, bool move,
                      const std::optional<Filing::Result>& result, const std::string& error) {
  stopTimer(dismiss);
  busy = false;
  if (ending) {
    platform_.services.terminate();
    return;
  }
  if (!result) {
    closeTree();
    note("Transfer failed");
    alert(error);
    return;
  }
  lastResult = result->output;
  receipt = result->receipt;
  note(std::string(move ? "Moved" : "Copied") + " " +
       (result->output.hasDirectoryPath() ? "folder" : "file") +
       (result->receipt ? "" : ". Undo unavailable"));
  if (setup->flow->active) setup->flow->didDrop = true;

  if (!views.empty()) {
    Destination& last = *views.back();
    if (last.folder && last.folder->path() == destination.path() && !last.rows.empty() &&
        last.rows.front().detail) {
      last.rows.insert(last.rows.begin(), Row{result->output.lastPathComponent(), destination, true,
                                              Image::forFile(result->output), "Now"});
      last.rows.pop_back();
      last.setSelected(0);
    }
  }
  for (const auto& view : views)
    view->setNeedsDisplay();
  if (!views.empty()) {
    // Held strongly: the close must happen even if nothing else keeps the controller.
    dismiss = later(doneClose, [self = shared_from_this()] { self->closeTree(); });
  }
}

} // namespace tallowmere
