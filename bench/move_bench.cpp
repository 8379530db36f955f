#include "bench/fixture_trees.h"
#include "bench/guarded.h"
#include "bench/measurements.h"
#include "bench/scratch_folder.h"
#include "filing/filing.h"
#include "platform/linux/linux_services.h"
#include "platform/posix/posix_file_system.h"

#include <benchmark/benchmark.h>

#include <map>

namespace tallowmere::bench {
namespace {

// A folder of empty files that goes back and forth between two folders of one root.
struct Shuttle {
  Shuttle(const std::string& folder, const std::string& name)
      : root(Url::file(folder, true)), sides{Url::file(folder + "/Left", true),
                                             Url::file(folder + "/Right", true)},
        item{sides[0].appendingFolder(name), sides[1].appendingFolder(name)} {}

  Url root;
  Url sides[2];
  Url item[2];
  int at = 0; // the side the folder is on
};

Shuttle& shuttle(std::size_t entries) {
  static std::map<std::size_t, Shuttle> made;
  if (const auto found = made.find(entries); found != made.end()) return found->second;
  const std::string root = scratchFolder() + "/Moves " + std::to_string(entries);
  const std::string name = "Folder of " + std::to_string(entries);
  makeFolder(root);
  makeFolder(root + "/Left");
  makeFolder(root + "/Right");
  makeFolder(root + "/Left/" + name);
  makeEmptyFiles(root + "/Left/" + name, entries);
  settle(root);
  return made.try_emplace(entries, root, name).first->second;
}

void moveFolder(benchmark::State& state) {
  PosixFileSystem fs{LinuxServices().homeFolder()};
  Shuttle& folder = shuttle(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const int to = 1 - folder.at;
    Filing::transfer(fs, folder.item[folder.at], folder.sides[to], folder.root, true);
    folder.at = to;
  }
}

// A move takes tens of microseconds, so a burst of other work on the machine shows; the
// median of short repetitions shrugs it off.
BENCHMARK(guarded<moveFolder>)
    ->Name(moveOurs)
    ->Arg(moveSmallEntries)
    ->Arg(moveLargeEntries)
    ->UseRealTime()
    ->MinTime(0.2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tallowmere::bench
