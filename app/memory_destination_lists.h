#pragma once

#include "app/destination_lists.h"

namespace tallowmere {

// Pinned and recent folders that last as long as the program runs: what the program offers
// when it is given no stored lists. Main thread only.
class MemoryDestinationLists final : public DestinationLists {
public:
  static constexpr std::size_t recentLimit = 8;

  std::vector<Url> pinned() const override { return pinned_; }
  std::vector<Url> recent() const override { return recent_; }
  void pin(const Url& folder) override;
  // An item was filed into the folder: it comes first among the recent ones.
  void filedInto(const Url& folder);

private:
  std::vector<Url> pinned_;
  std::vector<Url> recent_;
};

} // namespace tallowmere
