#pragma once

#include "platform/drag_info.h"

#include <cstdint>
#include <optional>

namespace tallowmere {

// What a release on a folder would do with the dragged item.
enum class Outcome {
  move,     // moved there
  copy,     // copied there
  exists,   // refused: the item's name is taken there
  copyOnly, // refused as a move across volumes; a copy would be made
};

// What the file system says of the item's place in a folder.
struct Landing {
  bool nameTaken = false;  // something has the item's name there already
  bool sameVolume = false; // the folder is on the item's volume; unknown while nameTaken
  bool operator==(const Landing&) const = default;
};

// The operation a drag of one file URL is offered: Always Copy and the copy key first, then
// the move key, then what the source allows. None refuses the drag.
DragOperationMask dropOperation(DragOperationMask allowed, std::uint64_t held, bool alwaysCopy);

// True when a drop of the operation files by moving, false when by copying.
bool movesBy(DragOperationMask operation);

// What a release with the operation would do where the item lands so; none when the operation
// is none. A taken name refuses any drop; a move across volumes is refused by the rename.
std::optional<Outcome> outcomeOf(DragOperationMask operation, const Landing& landing);

} // namespace tallowmere
