#include "app/outcome_preview.h"

#include "app/messages.h"
#include "filing/messages.h"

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

// What has the name there, a link described as itself: a link to nothing takes the name too,
// since the exclusive rename refuses it.
std::optional<FileStatus> occupant(FileSystem& fs, const std::string& path) {
  try {
    return fs.status(path);
  } catch (const std::system_error& error) {
    if (error.code() == std::errc::no_such_file_or_directory) return std::nullopt;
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
  const bool otherItem =
      item.has_value() != item_.has_value() || (item && item->path() != item_->path());
  if (!otherItem && operation == operation_) return;
  if (otherItem) {
    // Another drag: what was asked for the last item says nothing of this one.
    ++generation_;
    answers_.clear();
    itemAsked_ = false;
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

std::optional<std::string> OutcomePreview::refusal(const Url& item, const Url& folder) const {
  if (!item_ || item_->path() != item.path()) return std::nullopt;
  const auto found = answers_.find(folder.path());
  if (found == answers_.end() || !found->second || !found->second->nameTaken) return std::nullopt;
  if (found->second->danglingLink) return message::nameTaken;
  return message::alreadyExists(item.lastPathComponent(), folder.lastPathComponent());
}

std::optional<Landing> OutcomePreview::landingIn(const std::string& folder) const {
  const auto found = answers_.find(folder);
  if (found == answers_.end() || !found->second) return std::nullopt;
  if (found->second->nameTaken) return Landing{true, false};
  if (!itemDevice_) return std::nullopt;
  return Landing{false, found->second->device == *itemDevice_};
}

void OutcomePreview::reset() {
  hide();
  card_.reset();
  row_.reset();
  ++generation_;
  answers_.clear();
  item_.reset();
  itemAsked_ = false;
  itemDevice_.reset();
  operation_ = DragOperation::none;
}

void OutcomePreview::askItem() {
  itemAsked_ = true;
  auto& loop = loop_;
  auto& fs = fs_;
  queue_->async(
      [&loop, &fs, weak = weak_from_this(), generation = generation_, item = item_->path()] {
        std::optional<std::uint64_t> device;
        try {
          device = fs.status(item).device;
        } catch (const std::exception&) {
          // Unknown: no column says anything of volumes, and the transfer finds out itself.
        }
        loop.post([weak, generation, device] {
          const auto self = weak.lock();
          if (!self || generation != self->generation_) return;
          self->itemDevice_ = device;
          self->show();
        });
      });
}

void OutcomePreview::ask(const std::string& folder) {
  // Queued first, so that the item's volume is known by the time the folders' answers come.
  if (!itemAsked_) askItem();
  answers_.emplace(folder, std::nullopt);
  auto& loop = loop_;
  auto& fs = fs_;
  queue_->async(
      [&loop, &fs, weak = weak_from_this(), generation = generation_, folder,
       target = Url::file(folder, true).appendingFile(item_->lastPathComponent()).path()] {
        std::optional<Answer> answer;
        try {
          if (const auto there = occupant(fs, target)) {
            // The transfer's own test follows a link, and words a link to nothing otherwise.
            const bool dangling = there->kind() == FileStatus::symlink && !fs.exists(target);
            answer = Answer{true, dangling, 0};
          } else {
            answer = Answer{false, false, fs.status(folder).device};
          }
        } catch (const std::exception&) {
          // Unknown: the column stays empty, and the transfer finds out for itself.
        }
        loop.post([weak, generation, folder, answer] {
          if (const auto self = weak.lock()) self->answered(generation, folder, answer);
        });
      });
}

void OutcomePreview::answered(std::uint64_t generation, const std::string& folder,
                              const std::optional<Answer>& answer) {
  if (generation != generation_) return;
  answers_[folder] = answer;
  show();
}

void OutcomePreview::show() {
  const auto card = card_.lock();
  if (!card || !row_ || *row_ < 0 || *row_ >= static_cast<int>(card->rows.size())) return;
  Row& row = card->rows[static_cast<std::size_t>(*row_)];
  std::optional<RowOutcome> outcome;
  if (item_ && row.folder && operation_ != DragOperation::none) {
    const std::string& folder = row.folder->path();
    if (!answers_.contains(folder))
      ask(folder);
    else if (const auto landing = landingIn(folder))
      if (const auto what = outcomeOf(operation_, *landing)) outcome = shown(*what);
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
