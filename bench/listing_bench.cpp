#include "bench/filing_cases.h"
#include "bench/fixture_trees.h"
#include "bench/measurements.h"
#include "bench/scratch_folder.h"
#include "bench/shared_fixtures.h"
#include "bench/side_by_side.h"

#include <map>

namespace tallowmere::bench {
namespace {

// Files only: every name is listed by every contender, whatever a listing leaves out of a
// folder that has subfolders.
const std::string& listingFolder(std::size_t entries) {
  static std::map<std::size_t, std::string> made;
  if (const auto found = made.find(entries); found != made.end()) return found->second;
  const std::string path = scratchPath("Listing of " + std::to_string(entries));
  makeEmptyFiles(path, entries);
  settle(path);
  return made.emplace(entries, path).first->second;
}

std::vector<Contender> listers(const std::string& folder) {
  const std::string& tiny = tinyTree();
  const auto find = [](const std::string& at) {
    return std::vector<std::string>{"find",      at,  "-mindepth", "1",
                                    "-maxdepth", "1", "-printf",   "%f\\n"};
  };
  return {
      {oursLabel,
       Role::ours,
       {driverProgram(), "list", folder},
       {driverProgram(), "list", tiny},
       {}},
      {lsVersion, Role::peer, {"ls", "-1v", folder}, {"ls", "-1v", tiny}, {}},
      {lsPlain, Role::peer, {"ls", "-1", folder}, {"ls", "-1", tiny}, {}},
      {findPrintf, Role::peer, find(folder), find(tiny), {}},
      {floorGetdents,
       Role::floor,
       {floorProgram(), "getdents", folder},
       {floorProgram(), "getdents", tiny},
       {}},
  };
}

} // namespace

void registerListingCases() {
  for (const std::size_t entries : listingSizes) {
    for (const bool cold : {false, true}) {
      Case listing;
      listing.name = caseName("listing", entries, cold);
      listing.title = "Listing of " + grouped(entries) + " mixed names";
      listing.cold = cold;
      const bool large = entries >= 1'000'000;
      listing.rounds = cold || large ? 3 : 7;
      listing.warmUp = !large;
      listing.longOnly = large && cold;
      listing.contenders = [entries] { return listers(listingFolder(entries)); };
      listing.settled = scratchFolder();
      registerCase(std::move(listing));
    }
  }
}

} // namespace tallowmere::bench
