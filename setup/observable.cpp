#include "setup/observable.h"

#include <algorithm>

namespace tallowmere {

std::shared_ptr<void> ObservableObject::observe(Observer observer) {
  auto handle = std::make_shared<Observer>(std::move(observer));
  std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
  observers_.push_back(handle);
  return handle;
}

void ObservableObject::willChange() {
  // Held for the round, so that an observer dropping a handle finishes its call; one that
  // subscribes meanwhile is told from the next change on.
  std::vector<std::shared_ptr<Observer>> live;
  for (const auto& weak : observers_) {
    if (auto observer = weak.lock()) live.push_back(std::move(observer));
  }
  for (const auto& observer : live) {
    if (*observer) (*observer)();
  }
}

} // namespace tallowmere
