#include "app/memory_destination_lists.h"

#include <algorithm>

namespace tallowmere {
namespace {

bool samePath(const Url& a, const Url& b) {
  return a.path() == b.path();
}

} // namespace

void MemoryDestinationLists::pin(const Url& folder) {
  if (std::any_of(pinned_.begin(), pinned_.end(),
                  [&](const Url& pinned) { return samePath(pinned, folder); }))
    return;
  pinned_.push_back(folder);
}

void MemoryDestinationLists::filedInto(const Url& folder) {
  std::erase_if(recent_, [&](const Url& recent) { return samePath(recent, folder); });
  recent_.insert(recent_.begin(), folder);
  if (recent_.size() > recentLimit)
    recent_.erase(recent_.begin() + static_cast<std::ptrdiff_t>(recentLimit), recent_.end());
}

} // namespace tallowmere
