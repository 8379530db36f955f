#pragma once

#include "platform/url.h"

#include <vector>

namespace tallowmere {

// The folders the Destinations card offers before those open in file managers. Main thread
// only.
class DestinationLists {
public:
  virtual ~DestinationLists() = default;
  // In the user's order.
  virtual std::vector<Url> pinned() const = 0;
  // The last distinct folders filed into, most recent first, at most eight.
  virtual std::vector<Url> recent() const = 0;
  // Adds the folder at the end of the pinned ones; pinning a pinned folder changes nothing.
  virtual void pin(const Url& folder) = 0;
};

} // namespace tallowmere
