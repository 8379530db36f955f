#include "bench/fixture_trees.h"
#include "bench/guarded.h"
#include "bench/measurements.h"
#include "bench/peer_process.h"
#include "bench/scratch_folder.h"
#include "filing/filing.h"
#include "platform/linux/linux_services.h"
#include "platform/posix/posix_file_system.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace tallowmere::bench {
namespace {

// One source, and a destination folder each for us and for the peer, in one root.
struct CopySetup {
  std::string root;
  std::string source;
  std::string ours;
  std::string peer;
  bool folder = false;

  std::string copyIn(const std::string& destination) const {
    return destination + "/" + Url::file(source).lastPathComponent();
  }
};

CopySetup makeSetup(const std::string& name, const std::string& sourceName, bool folder) {
  CopySetup setup{scratchFolder() + "/" + name, "", "", "", folder};
  setup.source = setup.root + "/" + sourceName;
  setup.ours = setup.root + "/Ours";
  setup.peer = setup.root + "/Peer";
  makeFolder(setup.root);
  makeFolder(setup.ours);
  makeFolder(setup.peer);
  return setup;
}

const CopySetup& treeSetup() {
  static const CopySetup setup = [] {
    auto made = makeSetup("Tree copies", "Source tree", true);
    makeTree(made.source, copyTreeFolders, copyTreeFilesPerFolder);
    settle(made.root);
    return made;
  }();
  return setup;
}

const CopySetup& fileSetup() {
  static const CopySetup setup = [] {
    auto made = makeSetup("File copies", "Large file.bin", false);
    writeLargeFile(made.source, copyFileBytes);
    settle(made.root);
    return made;
  }();
  return setup;
}

// Each copy is timed alone: removing it and writing back what it left happen in between, and
// a first untimed copy warms what the timed ones read.
template <class Copy>
void timeCopies(benchmark::State& state, const CopySetup& setup, const std::string& destination,
                Copy copy) {
  const std::string made = setup.copyIn(destination);
  copy();
  removeAll(made);
  settle(setup.root);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    copy();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    removeAll(made);
    settle(setup.root);
  }
}

void copyWithTransfer(benchmark::State& state, const CopySetup& setup) {
  PosixFileSystem fs{LinuxServices().homeFolder()};
  const Url item = Url::file(setup.source, setup.folder);
  const Url to = Url::file(setup.ours, true);
  const Url root = Url::file(setup.root, true);
  timeCopies(state, setup, setup.ours, [&] { Filing::transfer(fs, item, to, root, false); });
}

void copyWithPeer(benchmark::State& state, const CopySetup& setup) {
  const std::vector<std::string> command{"cp", "-a", "--reflink=auto", setup.source,
                                         setup.peer + "/"};
  timeCopies(state, setup, setup.peer, [&] { runPeer(command); });
}

void copyTree(benchmark::State& state) {
  copyWithTransfer(state, treeSetup());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * copyTreeFiles));
}

void copyTreeWithPeer(benchmark::State& state) {
  copyWithPeer(state, treeSetup());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * copyTreeFiles));
}

void copyFile(benchmark::State& state) {
  copyWithTransfer(state, fileSetup());
  state.SetBytesProcessed(state.iterations() * copyFileBytes);
}

void copyFileWithPeer(benchmark::State& state) {
  copyWithPeer(state, fileSetup());
  state.SetBytesProcessed(state.iterations() * copyFileBytes);
}

constexpr int copyIterations = 5;

BENCHMARK(guarded<copyTree>)
    ->Name(copyTreeOurs)
    ->UseManualTime()
    ->Iterations(copyIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<copyTreeWithPeer>)
    ->Name(copyTreePeer)
    ->UseManualTime()
    ->Iterations(copyIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<copyFile>)
    ->Name(copyFileOurs)
    ->UseManualTime()
    ->Iterations(copyIterations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<copyFileWithPeer>)
    ->Name(copyFilePeer)
    ->UseManualTime()
    ->Iterations(copyIterations)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tallowmere::bench
