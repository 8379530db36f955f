#include "app/outcome_preview.h"

#include "app/messages.h"

#include <system_error>

namespace tallowmere {
namespace {

RowOutcome shown(Outcome outcome) {
  switch (outcome) {
  case Outcome::move:
    return {message::outcomeMove, false};
  case Outcome::copy:
    return {message::outcomeCopy, false};
  case Outcome::exists:
    return {message::outcomeExists, true};
  case Outcome::copyOnly:
    return {message::outcomeCopyOnly, false};
  }
  return {};
}

// Whether something has the name there, a link described as itself: a dangling link takes a
// name too, since the exclusive rename refuses it.
bool taken(FileSystem& fs, const std::string& path) {
  try {
    fs.status(path);
    return true;
  } catch (const std::system_error& error) {
    if (error.code() == std::errc::no_such_file_or_directory) return false;
    throw;
  }
}

} // namespace

std::shared_ptr<OutcomePreview> OutcomePreview::create(Loop& loop, FileSystem& fs) {
  return std::make_shared<OutcomePreview>(Key(), loop, fs);
}

OutcomePreview::OutcomePreview(Key, Loop& loop, FileSystem& fs)
    : loop_(loop), fs_(fs), queue_(loop.serial(queueLabel)) {}

void OutcomePreview::offered(const std::optional<Url>& item, DragOperationMask operation) {
  const bool otherItem = item.has_value() != item_.has_value() ||
                         (item && item->path() != item_->path());
  if (!otherItem && operation == operation_) return;
  if (otherItem) {
    // Another drag: what was asked for the last item says nothing of this one.
    ++generation_;
    landings_.clear();
    itemDevice_.reset();
  }
  item_ = item;
  operation_ = operation;
  show();
}

void OutcomePreview::point(const std::shared_ptr<Destination>& card, std::optional<int> row) {
  if (card == card_.lock() && row == row_) {
    show();
    return;
  }
  hide();
  card_ = card;
  row_ = card ? row : std::nullopt;
  show();
}

std::optional<Landing> OutcomePreview::landing(const Url& item, const Url& folder) const {
  if (!item_ || item_->path() != item.path()) return std::nullopt;
  const auto found = landings_.find(folder.path());
  return found == landings_.end() ? std::nullopt : found->second;
}

void OutcomePreview::reset() {
  hide();
  card_.reset();
  row_.reset();
  ++generation_;
  landings_.clear();
  item_.reset();
  itemDevice_.reset();
  operation_ = DragOperation::none;
}

void OutcomePreview::ask(const std::string& folder) {
  landings_.emplace(folder, std::nullopt);
  auto& loop = loop_;
  auto& fs = fs_;
  queue_->async([&loop, &fs, weak = weak_from_this(), generation = generation_,
                 item = item_->path(), name = item_->lastPathComponent(), folder,
                 device = itemDevice_] {
    std::optional<Landing> landing;
    std::optional<std::uint64_t> itemDevice = device;
    try {
      if (taken(fs, Url::file(folder, true).appendingFile(name).path())) {
        landing = Landing{true, false};
      } else {
        const std::uint64_t folderDevice = fs.status(folder).device;
        if (!itemDevice) itemDevice = fs.status(item).device;
        landing = Landing{false, folderDevice == *itemDevice};
      }
    } catch (const std::exception&) {
      // Unknown: the column stays empty, and the transfer finds out for itself.
    }
    loop.post([weak, generation, item, folder, landing, itemDevice] {
      if (const auto self = weak.lock())
        self->answered(generation, item, folder, landing, itemDevice);
    });
  });
}

void OutcomePreview::answered(std::uint64_t generation, const std::string& item,
                              const std::string& folder, const std::optional<Landing>& landing,
                              std::optional<std::uint64_t> device) {
  if (generation != generation_ || !item_ || item_->path() != item) return;
  if (!itemDevice_) itemDevice_ = device;
  landings_[folder] = landing;
  show();
}

void OutcomePreview::show() {
  const auto card = card_.lock();
  if (!card || !row_ || *row_ < 0 || *row_ >= static_cast<int>(card->rows.size())) return;
  Row& row = card->rows[static_cast<std::size_t>(*row_)];
  std::optional<RowOutcome> outcome;
  if (item_ && row.folder && operation_ != DragOperation::none) {
    const auto found = landings_.find(row.folder->path());
    if (found == landings_.end())
      ask(row.folder->path());
    else if (found->second)
      if (const auto what = outcomeOf(operation_, *found->second)) outcome = shown(*what);
  }
  if (row.outcome == outcome) return;
  row.outcome = std::move(outcome);
  card->setNeedsDisplay();
}

void OutcomePreview::hide() {
  const auto card = card_.lock();
  if (!card || !row_ || *row_ < 0 || *row_ >= static_cast<int>(card->rows.size())) return;
  Row& row = card->rows[static_cast<std::size_t>(*row_)];
  if (!row.outcome) return;
  row.outcome.reset();
  card->setNeedsDisplay();
}

} // namespace tallowmere
