#include "demo/world.h"

#include "app/messages.h"
#include "platform/linux/linux_services.h"

#include <stdexcept>

namespace tallowmere {
namespace {

constexpr double step = 0.016; // about one frame

} // namespace

World::World(const std::string& temporaryFolder)
    : SimPlatform(temporaryFolder, LinuxServices().homeFolder()) {
  services.setBoolDefault("setupComplete", true);
  app = App::create({loop, desktop, tree, fs, panels, bar, services, windows});
  app->applicationDidFinishLaunching();
  watchStatus();
}

World::~World() {
  hand.reset();
  if (app) app->cascade().closeTree();
}

void World::watchStatus() {
  // Every status text is also the item's tooltip, which the simulated item remembers.
  static const std::string prefix = message::tooltip("");
  const auto& tooltips = bar.item()->tooltips();
  for (; seen_ < tooltips.size(); ++seen_) {
    if (onStatus && tooltips[seen_].starts_with(prefix))
      onStatus(loop.uptime(), tooltips[seen_].substr(prefix.size()));
  }
}

void World::showFolder(const Url& folder) {
  hand.reset();
  files.emplace(desktop, tree, fs, Application{"com.apple.finder", fileManagerPid}, folder);
  hand.emplace(loop, panels, *files);
}

void World::settle() {
  do {
    loop.advance(0);
    watchStatus();
  } while (loop.drain() > 0);
  watchStatus();
}

void World::wait(double seconds) {
  for (double passed = 0; passed < seconds - 1e-9; passed += step) {
    loop.advance(std::min(step, seconds - passed));
    settle();
  }
}

void World::dragOnto(const std::string& item, const std::string& folder, double patience) {
  hand->press(item);
  hand->glide(files->centre(folder), 0.2, 12);
  settle();
  for (double waited = 0; app->cascade().views().empty() || app->cascade().panels().empty();
       waited += step) {
    if (waited > patience) return;
    wait(step);
  }
  wait(0.05);
}

Point World::rowCentre(std::size_t depth, const std::string& row) const {
  const Cascade& cascade = app->cascade();
  if (depth >= cascade.views().size()) throw std::invalid_argument("no card at that depth");
  const Destination& card = *cascade.views()[depth];
  for (int i = 0; i < static_cast<int>(card.rows.size()); ++i) {
    if (card.rows[static_cast<std::size_t>(i)].title != row) continue;
    const Rect frame = cascade.panels()[depth]->rectToScreen(card.rowFrame(i));
    return {frame.midX(), frame.midY()};
  }
  throw std::invalid_argument("no row " + row);
}

void World::rest(std::size_t depth, const std::string& row, double seconds) {
  hand->glide(rowCentre(depth, row), 0.08, 5);
  settle();
  wait(seconds);
}

bool World::release() {
  const bool taken = hand->release();
  settle();
  return taken;
}

} // namespace tallowmere
