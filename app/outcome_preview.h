#pragma once

#include "app/outcome.h"
#include "cards/destination.h"
#include "platform/drag_info.h"
#include "platform/file_system.h"
#include "platform/loop.h"
#include "platform/url.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tallowmere {

// The column of the row under the pointer that says what a release there would do. Whether
// the item's name is taken in the row's folder and whether that folder is on the item's
// volume is asked of the file system once per folder for the life of a cascade, on a queue of
// its own: the column stays empty until the answer is back, and never holds up drawing. The
// operation of the moment decides the rest. Main thread only. Owned through a shared_ptr, so
// that the work it queues can hold it weakly.
class OutcomePreview : public std::enable_shared_from_this<OutcomePreview> {
  struct Key {
    explicit Key() = default;
  };

public:
  // The queue's label, for tests that hold it.
  static constexpr const char* queueLabel = "local.tallowmere.outcome";

  // The loop and the file system must outlive the preview and the work it queues.
  static std::shared_ptr<OutcomePreview> create(Loop& loop, FileSystem& fs);
  OutcomePreview(Key, Loop& loop, FileSystem& fs);

  // The drag carries this one item, or none that can be filed, and is offered this operation.
  void offered(const std::optional<Url>& item, DragOperationMask operation);
  // The pointer is over this row of the card, or over none: the column follows it.
  void point(const std::shared_ptr<Destination>& card, std::optional<int> row);
  // The words in which the transfer would refuse the item in the folder, known to take its
  // name already; none when that is not known.
  std::optional<std::string> refusal(const Url& item, const Url& folder) const;
  // The cascade closed: every answer, and answers still to come, are forgotten.
  void reset();

private:
  // What the file system says of the item's name and volume in one folder.
  struct Answer {
    bool nameTaken = false;
    bool danglingLink = false; // what takes the name is a link to nothing
    std::uint64_t device = 0;  // the folder's; unread while the name is taken
  };

  void askItem();
  void ask(const std::string& folder);
  void answered(std::uint64_t generation, const std::string& folder,
                const std::optional<Answer>& answer);
  std::optional<Landing> landingIn(const std::string& folder) const;
  // Brings the column of the row under the pointer up to date.
  void show();
  void hide();

  Loop& loop_;
  FileSystem& fs_;
  std::shared_ptr<Queue> queue_;
  std::uint64_t generation_ = 0; // answers asked before the last reset are dropped
  std::optional<Url> item_;
  DragOperationMask operation_ = DragOperation::none;
  bool itemAsked_ = false;
  std::optional<std::uint64_t> itemDevice_; // none until read, or when unreadable
  // By folder path; asked and not answered yet, or not answerable, when empty.
  std::map<std::string, std::optional<Answer>> answers_;
  std::weak_ptr<Destination> card_;
  std::optional<int> row_;
};

} // namespace tallowmere
