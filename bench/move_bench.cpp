#include "bench/filing_cases.h"
#include "bench/fixture_trees.h"
#include "bench/measurements.h"
#include "bench/scratch_folder.h"
#include "bench/shared_fixtures.h"
#include "bench/side_by_side.h"

#include <cstdio>
#include <map>

#include "platform/system_error.h"

namespace tallowmere::bench {
namespace {

// A folder of empty files that each run moves from Left to Right on one volume; the cleanup
// renames it back.
struct MoveSite {
  std::string root;
  std::string item;
  std::string into;
  std::string moved;
};

const MoveSite& moveSite(std::size_t entries) {
  static std::map<std::size_t, MoveSite> made;
  if (const auto found = made.find(entries); found != made.end()) return found->second;
  MoveSite site;
  site.root = scratchPath("Moves of " + std::to_string(entries));
  const std::string name = "Folder of " + std::to_string(entries);
  makeFolder(site.root + "/Left");
  site.into = site.root + "/Right";
  makeFolder(site.into);
  site.item = site.root + "/Left/" + name;
  site.moved = site.into + "/" + name;
  makeFolder(site.item);
  makeEmptyFiles(site.item, entries);
  settle(site.root);
  return made.emplace(entries, site).first->second;
}

std::vector<Contender> movers(const MoveSite& site) {
  const auto back = [site] {
    if (std::rename(site.moved.c_str(), site.item.c_str()) != 0) throwErrno();
  };
  return {
      {oursLabel, Role::ours, {driverProgram(), "move", site.item, site.into, site.root}, {}, back},
      {mvPlain, Role::peer, {"mv", site.item, site.into + "/"}, {}, back},
      {floorRename, Role::floor, {floorProgram(), "rename", site.item, site.into}, {}, back},
  };
}

} // namespace

// Warm only: a rename reads and writes no more than a few blocks of metadata.
void registerMoveCases() {
  for (const std::size_t entries : {moveSmallEntries, moveLargeEntries}) {
    Case move;
    move.name = caseName("move", entries, false);
    move.title = "Move of a folder of " + grouped(entries) + " entries on one volume";
    move.rounds = 15;
    move.contenders = [entries] { return movers(moveSite(entries)); };
    move.settled = scratchFolder();
    registerCase(std::move(move));
  }
}

} // namespace tallowmere::bench
