#include "platform/sim/sim_status_bar.h"

namespace tallowmere {

bool SimStatusItem::setSymbol(const std::string& name, const std::string& description) {
  if (!symbols_.contains(name)) return false;
  symbol_ = name;
  description_ = description;
  return true;
}

const Menu& SimStatusItem::open() {
  static const Menu none;
  if (!menu_) return none;
  ++opened_;
  if (const auto update = menu_->willOpen) update();
  return *menu_;
}

bool SimStatusItem::choose(const std::string& title) {
  open();
  const auto found = item(title);
  if (!found || !found->enabled || !found->action) return false;
  const auto action = found->action; // the action may rebuild the menu
  action();
  return true;
}

std::shared_ptr<MenuItem> SimStatusItem::item(const std::string& title) const {
  if (!menu_) return nullptr;
  for (const auto& entry : menu_->items) {
    if (!entry->separator && entry->title == title) return entry;
  }
  return nullptr;
}

std::unique_ptr<StatusItem> SimStatusBar::makeStatusItem() {
  auto item = std::make_unique<SimStatusItem>(buttons_, symbols_);
  last_ = item.get();
  ++made_;
  return item;
}

} // namespace tallowmere
