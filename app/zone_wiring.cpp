#include "app/app.h"

#include "app/messages.h"
#include "filing/filing.h"
#include "finder/served.h"

#include <algorithm>
#include <exception>

namespace tallowmere {

void App::connectZone() {
  const std::weak_ptr<App> weak = weak_from_this();
  // The probe follows every held button; the drag itself tells what it offers.
  zone_->fileDragHeld = [weak] {
    const auto self = weak.lock();
    if (!self) return false;
    const auto gesture = self->probe_->state().gesture;
    if (gesture != FinderProbe::Gesture::dragging && gesture != FinderProbe::Gesture::asked)
      return false;
    const auto offered = self->platform_.desktop.dragTypes();
    // A drag whose types only its target hears may be of files: the zone hears them when the
    // drag enters it, and takes only files.
    const auto offers = [&](std::string_view type) {
      return std::find(offered.begin(), offered.end(), type) != offered.end();
    };
    return offers(DragType::unnamed) ||
           std::any_of(fileDragTypes.begin(), fileDragTypes.end(), offers);
  };
  probe_->looked = [zone = std::weak_ptr(zone_)] {
    if (const auto shown = zone.lock()) shown->look();
  };
  zone_->entered = [weak](Point at) {
    const auto self = weak.lock();
    if (!self) return;
    std::vector<Cascade::OpenWindows> open{
        [&services = self->platform_.services] { return services.foldersInFileManagers(); }};
    // The windows' own locations, where the tree may be read, for the file managers whose
    // windows the program reads. Where held drags are not watched no trust is asked, and the
    // tree tells what it can read without one.
    if (self->trust_ || !self->watchesHeldDrags())
      open.push_back([&tree = self->platform_.tree] {
        std::vector<std::string> applications;
        for (const auto& manager : fileManagers)
          if (manager.served) applications.emplace_back(manager.identifier);
        std::vector<std::string> paths;
        for (const auto& folder :
             tree.foldersInWindows(applications, tree.clock() + Cascade::openWindowsWait))
          paths.push_back(folder.path());
        return paths;
      });
    self->cascade_->zoneOpen(at, self->destinations_->pinned(), self->destinations_->recent(),
                             std::move(open));
  };
  zone_->left = [weak = std::weak_ptr(cascade_)] {
    if (const auto cascade = weak.lock()) cascade->zoneLeft();
  };
  zone_->ended = [weak = std::weak_ptr(cascade_)] {
    if (const auto cascade = weak.lock()) cascade->zoneEnded();
  };
  zone_->chosen = [weak](Edge edge) {
    if (const auto self = weak.lock()) self->chooseEdge(edge);
  };
  cascade_->pin = [weak](const Url& item) {
    const auto self = weak.lock();
    return self && self->pinDropped(item);
  };
}

void App::startZone() {
  auto& services = platform_.services;
  Edge edge = Edge::right;
  for (const auto& setting : edgeSettings) {
    if (services.boolDefault(setting.key)) {
      edge = setting.edge;
      break;
    }
  }
  zone_->setEdge(edge);
  statusMenu_->edgeZone = zone_->menu();
}

void App::chooseEdge(Edge edge) {
  store([edge](Services& services) {
    for (const auto& setting : edgeSettings)
      services.setBoolDefault(setting.key, setting.edge == edge);
  });
}

// Only a folder is pinned; what it is, is read off the main thread.
bool App::pinDropped(const Url& item) {
  auto& loop = platform_.loop;
  auto& fs = platform_.fs;
  loop.global().async([&loop, &fs, item, weak = weak_from_this()] {
    std::optional<Url> folder;
    try {
      if (fs.status(item.path()).kind() == FileStatus::directory)
        folder = Filing::canonical(fs, item);
    } catch (const std::exception&) {
    }
    loop.post([weak, folder] {
      const auto self = weak.lock();
      if (!self) return;
      if (!folder) {
        self->statusMenu_->note(message::onlyFoldersPinned);
        return;
      }
      self->destinations_->pin(*folder);
      self->statusMenu_->note(message::folderPinned);
    });
  });
  return true;
}

} // namespace tallowmere
