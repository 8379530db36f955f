#include "app/drop_history.h"
#include "bench/guarded.h"
#include "bench/scratch_folder.h"
#include "filing/drop_receipt.h"
#include "filing/receipt_access.h"
#include "filing/receipt_record.h"
#include "platform/linux/linux_services.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallowmere::bench {
namespace {

constexpr std::size_t historyDrops = 10;
constexpr std::size_t entriesPerCopy = 100'000;

// A copied folder of 100 folders of 999 files, as its snapshot would hold it.
DropReceipt::Snapshot copiedFolder(std::uint64_t seed) {
  std::vector<TreeEntry> entries;
  entries.reserve(entriesPerCopy);
  FileStatus status;
  status.device = 2049;
  status.size = 4096;
  status.modified = status.changed = {1'700'000'000, 0};
  for (std::size_t f = 0; entries.size() < entriesPerCopy; ++f) {
    const std::string folder = "/Folder " + std::to_string(f);
    status.mode = FileStatus::directory | 0755;
    status.node = seed * 1'000'000 + entries.size();
    entries.push_back({folder, status});
    status.mode = FileStatus::regular | 0644;
    for (std::size_t i = 0; i < 999 && entries.size() < entriesPerCopy; ++i) {
      status.node = seed * 1'000'000 + entries.size();
      entries.push_back({folder + "/File " + std::to_string(i) + ".txt", status});
    }
  }
  return detail::ReceiptAccess::snapshot(entries);
}

// What the snapshot would take on disk with each key and version written out.
std::size_t writtenOut(const DropReceipt::Snapshot& snapshot) {
  std::size_t size = 0;
  snapshot.each(
      [&size](const WalkedTree::Entry& entry) { size += 4 + entry.keySize() + 2 + 8 * 9; });
  return size;
}

struct Fixture {
  std::vector<DropEntry> entries;
  std::size_t uncompacted = 0;
};

const Fixture& fixture() {
  static const Fixture made = [] {
    Fixture f;
    for (std::uint64_t id = historyDrops; id >= 1; --id) {
      const auto snapshot = copiedFolder(id);
      f.uncompacted += writtenOut(snapshot);
      DropEntry entry;
      entry.id = id;
      entry.source = Url::file("/home/ann/Projects/Tree " + std::to_string(id), true);
      entry.output = Url::file("/home/ann/Archive/Tree " + std::to_string(id), true);
      entry.item = entry.output;
      entry.standing = DropEntry::Standing::undoable;
      entry.receipt = std::make_shared<const ReceiptRecord>(
          ReceiptRecord{entry.source, entry.output, false, DropReceipt::Version{},
                        DropReceipt::digest(snapshot)});
      f.entries.push_back(std::move(entry));
    }
    return f;
  }();
  return made;
}

LinuxServices servicesInScratch() {
  const std::string state = scratchFolder() + "/state";
  return LinuxServices(
      [state](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_STATE_HOME") return state;
        if (name == "HOME") return scratchFolder();
        return std::nullopt;
      },
      "/nowhere/tallowmere");
}

void digestCopy(benchmark::State& state) {
  const auto snapshot = copiedFolder(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(DropReceipt::digest(snapshot));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entriesPerCopy));
}

void saveHistory(benchmark::State& state) {
  const auto& f = fixture();
  auto services = servicesInScratch();
  std::size_t size = 0;
  for (auto _ : state) {
    const auto bytes = DropHistory::encode(f.entries);
    services.writeState(DropHistory::fileName, bytes);
    size = bytes.size();
  }
  state.counters["file_MiB"] = static_cast<double>(size) / (1024.0 * 1024.0);
  state.counters["written_out_MiB"] = static_cast<double>(f.uncompacted) / (1024.0 * 1024.0);
}

void loadHistory(benchmark::State& state) {
  const auto& f = fixture();
  auto services = servicesInScratch();
  services.writeState(DropHistory::fileName, DropHistory::encode(f.entries));
  for (auto _ : state) {
    const auto bytes = services.readState(DropHistory::fileName, DropHistory::sizeLimit);
    if (!bytes) throw std::runtime_error("the history was not read back");
    const auto entries = DropHistory::decode(*bytes);
    if (entries.size() != historyDrops) throw std::runtime_error("drops were lost");
    benchmark::DoNotOptimize(entries);
  }
}

BENCHMARK(guarded<digestCopy>)
    ->Name("history/digest of a 100,000-entry copy")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<saveHistory>)
    ->Name("history/save 10 copies of 100,000 entries")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<loadHistory>)
    ->Name("history/load 10 copies of 100,000 entries")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tallowmere::bench
