#include "app/cascade.h"
#include "app/messages.h"
#include "app/stop_timer.h"

namespace tallowmere {
namespace {

constexpr double slowTransferClose = 0.8;
constexpr double doneClose = 0.65;

} // namespace

DragOperationMask Cascade::operation(DragInfo& info) {
  if (isBusy() || state_ == State::closed) return DragOperation::none;
  const auto call = offer;
  const DragOperationMask offered = call ? call(info) : DragOperation::none;
  std::optional<Url> item;
  if (offered != DragOperation::none) {
    auto urls = info.readFileURLs();
    if (urls.size() == 1) item = std::move(urls.front());
  }
  preview_->offered(item, offered);
  return offered;
}

void Cascade::preview(Destination& card, const std::optional<Destination::Hit>& hit) {
  std::shared_ptr<Destination> shown;
  for (const auto& view : views_) {
    if (view.get() == &card) shown = view;
  }
  const bool row = hit && hit->kind() == Destination::Hit::Kind::row;
  preview_->point(shown, row ? std::optional(hit->index()) : std::nullopt);
}

bool Cascade::refusedUpFront(const Url& item, const Url& destination) {
  const auto refusal = preview_->refusal(item, destination);
  if (!refusal) return false;
  closeTree();
  say(message::transferFailed);
  if (const auto call = alert) call(*refusal);
  return true;
}

bool Cascade::accept(const Url& item, const Url& destination, DragOperationMask operation) {
  if (operation == DragOperation::none || isBusy()) return false;
  if (state_ == State::closed) return false;
  if (destination.path() == "/") return false;
  if (refusedUpFront(item, destination)) return false;
  const bool move = movesBy(operation);
  // At the edge zone each first row is its own root.
  const Url& root = zone_ && current_ && current_->depth == 0 ? destination : root_;
  if (const auto call = file) call(item, destination, root, move);
  stopTimer(dwell_);
  stopTimer(dismiss_);
  stopTimer(watcher_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (views_[i]->folder && views_[i]->folder->path() == destination.path()) {
      truncate(static_cast<int>(i + 1));
      break;
    }
  }
  state_ = State::filing;
  dismiss_ = later(slowTransferClose, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->closeTree();
  });
  return true;
}

void Cascade::transferReturned() {
  stopTimer(dismiss_);
}

void Cascade::filed(const Url& destination, const Url& output) {
  if (!views_.empty()) {
    Destination& last = *views_.back();
    if (last.folder && last.folder->path() == destination.path() && !last.rows.empty() &&
        last.rows.front().detail) {
      last.rows.insertFirst(Row{output.lastPathComponent(), destination, true,
                                Image::forFile(output), message::justFiled});
      last.rows.pop_back();
      last.setSelected(0);
    }
  }
  for (const auto& view : views_)
    view->setNeedsDisplay();
  if (!views_.empty()) {
    // Held strongly: the close must happen even if nothing else keeps the cascade.
    dismiss_ = later(doneClose, [self = shared_from_this()] { self->closeTree(); });
  }
}

} // namespace tallowmere
