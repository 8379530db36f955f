#include "bench/fixture_trees.h"
#include "bench/guarded.h"
#include "bench/heap_peak.h"
#include "bench/measurements.h"
#include "bench/peer_process.h"
#include "bench/scratch_folder.h"
#include "filing/listing.h"
#include "platform/posix/posix_file_system.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace tallowmere::bench {
namespace {

const std::string& listingFolder() {
  static const std::string folder = [] {
    const std::string path = scratchFolder() + "/Listing";
    makeFolder(path);
    makeNumberedEntries(path, listingFolders, listingEntries - listingFolders);
    settle(path);
    return path;
  }();
  return folder;
}

void readListing(benchmark::State& state) {
  PosixFileSystem fs;
  const Url folder = Url::file(listingFolder(), true);
  Listing::read(fs, folder); // warm, as the peer is
  for (auto _ : state)
    benchmark::DoNotOptimize(Listing::read(fs, folder));

  // Counted once, apart, so that the timed reads pay nothing for the counting.
  std::size_t peak = 0;
  {
    const HeapPeak heap;
    const Listing listing = Listing::read(fs, folder);
    peak = heap.bytes();
    if (listing.folders.size() != listingFolders ||
        listing.files.size() != listingEntries - listingFolders)
      throw std::runtime_error("Listing::read missed entries of the fixture");
  }
  state.counters[peakHeapCounter] = benchmark::Counter(
      static_cast<double>(peak), benchmark::Counter::kDefaults, benchmark::Counter::OneK::kIs1024);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * listingEntries));
}

void listWithPeer(benchmark::State& state) {
  const std::vector<std::string> command{"ls", "-1v", listingFolder()};
  runPeer(command);
  for (auto _ : state)
    runPeer(command);
  state.counters[maxRssCounter] =
      benchmark::Counter(static_cast<double>(peerMaxRss(command)), benchmark::Counter::kDefaults,
                         benchmark::Counter::OneK::kIs1024);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * listingEntries));
}

// Real time: the peer's work is done in another process, which no CPU clock of ours sees.
BENCHMARK(guarded<readListing>)
    ->Name(listingOurs)
    ->UseRealTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<listWithPeer>)
    ->Name(listingPeer)
    ->UseRealTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tallowmere::bench
