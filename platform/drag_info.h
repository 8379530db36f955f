#pragma once

#include "platform/geometry.h"
#include "platform/url.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallowmere {

// A set of drag operations, one bit each, as the windowing system counts them.
using DragOperationMask = std::uint32_t;

namespace DragOperation {
inline constexpr DragOperationMask none = 0;
inline constexpr DragOperationMask copy = 1;
inline constexpr DragOperationMask generic = 4;
inline constexpr DragOperationMask move = 16;
} // namespace DragOperation

// What a view learns of a drag that passes over it. Valid only during the callback that
// hands it over; main thread only.
class DragInfo {
public:
  DragInfo() = default;
  DragInfo(const DragInfo&) = delete;
  DragInfo& operator=(const DragInfo&) = delete;
  virtual ~DragInfo() = default;

  // The pointer in the receiving panel's window coordinates: origin at the panel's bottom
  // left, y growing upward; never fails.
  virtual Point draggingLocation() const = 0;
  // A point of those window coordinates in the receiving view's flipped coordinates; never
  // fails.
  virtual Point convertToView(Point inWindow) const = 0;
  // How many items the drag carries; 0 when they cannot be read.
  virtual std::size_t itemCount() const = 0;
  // Whether the drag offers a file URL; false when that cannot be read.
  virtual bool offersFileURL() const = 0;
  // The operations the drag's source allows; none when unknown.
  virtual DragOperationMask sourceOperationMask() const = 0;
  // The file URLs of this machine that the drag carries, in order, other URLs left out;
  // empty when there are none or they cannot be read.
  virtual std::vector<Url> readFileURLs() = 0;
};

} // namespace tallowmere
