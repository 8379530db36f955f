#include "app/app.h"
#include "app/messages.h"

#include <ctime>
#include <stdexcept>

namespace tallowmere {
namespace {

// The drop's time as the menu shows it: the hour alone today, with the day otherwise.
std::string shownTime(std::int64_t when, std::int64_t now) {
  const auto at = static_cast<std::time_t>(when);
  const auto today = static_cast<std::time_t>(now);
  std::tm local{};
  std::tm current{};
  if (::localtime_r(&at, &local) == nullptr || ::localtime_r(&today, &current) == nullptr)
    return {};
  const bool sameDay = local.tm_year == current.tm_year && local.tm_yday == current.tm_yday;
  char text[64];
  const std::size_t size = std::strftime(
      text, sizeof text, sameDay ? message::timeToday : message::timeOtherDay, &local);
  std::string shown(text, size);
  // "%e" pads a one-digit day with a space.
  if (!shown.empty() && shown.front() == ' ') shown.erase(0, 1);
  return shown;
}

StatusMenu::Drop shownDrop(const DropEntry& entry, std::int64_t now) {
  using Standing = DropEntry::Standing;
  StatusMenu::Drop drop;
  drop.id = entry.id;
  drop.title = message::dropTitle(entry.output.lastPathComponent(),
                                  entry.output.deletingLastPathComponent().lastPathComponent(),
                                  shownTime(entry.when, now));
  drop.revealable = entry.item.has_value();
  drop.undoable = entry.standing == Standing::undoable;
  drop.standing = entry.standing == Standing::undone       ? message::dropUndone
                  : entry.standing == Standing::refused    ? entry.refusal
                  : entry.standing == Standing::unverified ? message::dropNotUndoable
                                                           : "";
  return drop;
}

} // namespace

void App::connectDestinations() {
  const std::weak_ptr<App> weak = weak_from_this();
  destinations_->store = [weak](const std::function<void(Services&)>& change) {
    if (const auto app = weak.lock()) app->store(change);
  };

  auto& actions = statusMenu_->actions;
  const std::weak_ptr<Filer> filer = filer_;
  actions.revealDrop = [filer](std::uint64_t id) {
    if (const auto f = filer.lock()) f->revealEntry(id);
  };
  actions.undoDrop = [filer](std::uint64_t id) {
    if (const auto f = filer.lock()) f->undoEntry(id);
  };
  actions.pinFolder = [weak] {
    if (const auto app = weak.lock()) app->pinFolder();
  };
  const std::weak_ptr<DestinationFolders> folders = destinations_;
  const auto onPinned = [folders](void (DestinationFolders::*change)(std::size_t)) {
    return [folders, change](std::size_t index) {
      if (const auto f = folders.lock()) (f.get()->*change)(index);
    };
  };
  actions.movePinnedUp = onPinned(&DestinationFolders::moveUp);
  actions.movePinnedDown = onPinned(&DestinationFolders::moveDown);
  actions.unpin = onPinned(&DestinationFolders::unpin);
  actions.setHoverDelay = [weak](HoverDelay delay) {
    if (const auto app = weak.lock()) app->setHoverDelay(delay);
  };

  // The rest of the menu's standing is the controller's own; these parts are added to it.
  statusMenu_->standing = [weak, earlier = std::move(statusMenu_->standing)] {
    auto now = earlier ? earlier() : StatusMenu::Standing{};
    const auto app = weak.lock();
    if (!app) return now;
    const Filer& f = *app->filer_;
    const std::int64_t time = f.clock ? f.clock() : 0;
    for (const auto& entry : f.history().entries())
      now.drops.push_back(shownDrop(entry, time));
    for (const auto& folder : app->destinations_->pinned())
      now.pinned.push_back(folder.path());
    now.hoverDelay = app->hoverDelay_;
    return now;
  };

  hoverDelay_ = storedHoverDelay(platform_.services.textDefault(hoverDelayKey));
  probe_->restScale = cascade_->dwellScale = hoverScale(hoverDelay_);
}

void App::pinFolder() {
  platform_.windows.chooseFolder(
      message::chooseFolderToPin,
      [folders = std::weak_ptr(destinations_)](std::optional<std::string> path) {
        const auto f = folders.lock();
        if (!f || !path || !path->starts_with('/')) return;
        try {
          f->pin(Url::file(*path, true));
        } catch (const std::invalid_argument&) {
          // A path with a NUL names no folder.
        }
      });
}

void App::setHoverDelay(HoverDelay delay) {
  hoverDelay_ = delay;
  probe_->restScale = cascade_->dwellScale = hoverScale(delay);
  store([delay](Services& services) { services.setTextDefault(hoverDelayKey, storedWord(delay)); });
}

} // namespace tallowmere
