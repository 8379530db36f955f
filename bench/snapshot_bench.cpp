#include "bench/driver/driver_calls.h"
#include "bench/filing_cases.h"
#include "bench/fixture_trees.h"
#include "bench/measurements.h"
#include "bench/scratch_folder.h"
#include "bench/shared_fixtures.h"
#include "bench/side_by_side.h"

namespace tallowmere::bench {
namespace {

const std::string& snapshotTree() {
  static const std::string tree = [] {
    const std::string path = scratchFolder() + "/Snapshot";
    makeTree(path, snapshotFolders, snapshotFilesPerFolder, true);
    settle(path);
    return path;
  }();
  return tree;
}

std::vector<Contender> walkers(const std::string& tree) {
  const std::string& tiny = tinyTree();
  // What a snapshot keeps of each entry: kind, device, inode, size, and both times.
  const auto find = [](const std::string& at) {
    return std::vector<std::string>{"find", at,        "-mindepth",
                                    "1",    "-printf", "%P %y %D %i %s %T@ %C@\\n"};
  };
  const auto walk = [](const std::string& at) {
    return std::vector<std::string>{floorProgram(), "walk", at,
                                    std::to_string(driver::snapshotThreads())};
  };
  return {
      {oursLabel,
       Role::ours,
       {driverProgram(), "snapshot", tree},
       {driverProgram(), "snapshot", tiny},
       {}},
      {oursCompareLabel,
       Role::ours,
       {driverProgram(), "compare", tree},
       {driverProgram(), "compare", tiny},
       {}},
      {findPrintf, Role::peer, find(tree), find(tiny), {}},
      {floorWalk, Role::floor, walk(tree), walk(tiny), {}},
  };
}

} // namespace

void registerSnapshotCases() {
  for (const bool cold : {false, true}) {
    Case snapshot;
    snapshot.name = caseName("snapshot", snapshotEntries, cold);
    snapshot.title = "Snapshot of a tree of " + grouped(snapshotEntries) + " entries";
    snapshot.cold = cold;
    snapshot.rounds = cold ? 3 : 7;
    snapshot.contenders = [] { return walkers(snapshotTree()); };
    snapshot.settled = scratchFolder();
    registerCase(std::move(snapshot));
  }
}

} // namespace tallowmere::bench
