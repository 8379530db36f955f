#include "bench/fixture_trees.h"
#include "bench/guarded.h"
#include "bench/measurements.h"
#include "bench/scratch_folder.h"
#include "filing/receipt_access.h"
#include "platform/posix/posix_file_system.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace tallowmere::bench {
namespace {

const std::string& snapshotTree() {
  static const std::string tree = [] {
    const std::string path = scratchFolder() + "/Snapshot";
    makeFolder(path);
    for (std::size_t f = 0; f < snapshotFolders; ++f) {
      const std::string folder = path + "/Folder " + std::to_string(f);
      makeFolder(folder);
      makeEmptyFiles(folder, snapshotFilesPerFolder);
    }
    settle(path);
    return path;
  }();
  return tree;
}

void takeSnapshot(benchmark::State& state) {
  PosixFileSystem fs;
  const Url tree = Url::file(snapshotTree(), true);
  if (detail::ReceiptAccess::snapshot(fs, tree).size() != snapshotEntries)
    throw std::runtime_error("the snapshot missed entries of the fixture");
  for (auto _ : state)
    benchmark::DoNotOptimize(detail::ReceiptAccess::snapshot(fs, tree));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * snapshotEntries));
  state.counters[perEntryCounter] = benchmark::Counter(
      static_cast<double>(snapshotEntries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(guarded<takeSnapshot>)
    ->Name(snapshotOurs)
    ->UseRealTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tallowmere::bench
