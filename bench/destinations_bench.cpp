// How long a drag that enters the edge zone waits for the Destinations card, with the real App
// on the simulated desktop and the card drawn on the offscreen canvas: 50 pinned and 8 recent
// folders, each checked as a destination on the queue (a real status of each on the disk) and
// made into a row on the main thread, and the drawing counted apart; as the floor, one status of
// each folder alone.
#include "app/app.h"
#include "bench/guarded.h"
#include "bench/scratch_folder.h"
#include "platform/qt/card_renderer.h"
#include "platform/qt/qt_runtime.h"
#include "platform/sim/sim_platform.h"
#include "platform/system_error.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallowmere::bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr std::size_t pinnedFolders = 50;
constexpr std::size_t recentFolders = 8;
// The card is there before the user notices a wait.
constexpr double targetSeconds = 0.05;

// Folders named as users name theirs, nested as they keep them.
std::vector<std::string> makeFolders(const std::string& root, const char* kind, std::size_t count) {
  std::vector<std::string> made;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string project = root + "/" + kind + " " + std::to_string(i);
    const std::string inside = project + "/Drafts and notes";
    for (const auto& path : {project, inside})
      if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) throwErrno();
    made.push_back(inside);
  }
  return made;
}

double statusesAlone(const std::vector<std::string>& folders) {
  const auto start = Clock::now();
  for (const auto& folder : folders) {
    struct statx status {};
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &status) !=
        0)
      throwErrno();
    benchmark::DoNotOptimize(status);
  }
  return since(start);
}

void destinationsCard(benchmark::State& state) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static const QtRuntime runtime;
  const std::string root = scratchFolder() + "/Destinations";
  ::mkdir(root.c_str(), 0755);
  const auto pinned = makeFolders(root, "Client", pinnedFolders);
  const auto recent = makeFolders(root, "Archive", recentFolders);
  std::vector<std::string> all = pinned;
  all.insert(all.end(), recent.begin(), recent.end());
  const std::string work = scratchFolder() + "/destinations-work";
  ::mkdir(work.c_str(), 0700);
  ::setenv("XDG_STATE_HOME", work.c_str(), 1);

  SimPlatform sim(work, std::nullopt);
  sim.services.setBoolDefault("setupComplete", true);
  const auto app = App::create(
      {sim.loop, sim.desktop, sim.tree, sim.fs, sim.panels, sim.bar, sim.services, sim.windows});
  app->applicationDidFinishLaunching();
  for (const auto& folder : pinned)
    app->destinations().pin(Url::file(folder, true));
  for (auto folder = recent.rbegin(); folder != recent.rend(); ++folder)
    app->destinations().filedInto(Url::file(*folder, true));
  sim.loop.drain();
  // A file manager's drag is held: the zone shows on the right edge.
  sim.desktop.drag({700, 400});
  sim.desktop.moveBy(20, 0);
  sim.loop.advance(0.1);
  if (!app->zone().shown()) throw std::runtime_error("the edge zone did not show");
  const Rect zone = *app->zone().frame();
  sim.panels.beginDrag(SimDragContents{}, {1300, zone.midY()});
  sim.desktop.move({zone.midX(), zone.midY()});
  Cascade& cascade = app->cascade();

  const std::size_t rows = 1 + pinnedFolders + 1 + recentFolders;
  bool nudge = false;
  double drawn = 0;
  const auto open = [&] {
    nudge = !nudge;
    sim.panels.moveDrag({zone.midX(), zone.midY() + (nudge ? 1 : 0)});
    sim.loop.drain();
    if (cascade.views().size() != 1 || cascade.views()[0]->rows.size() != rows)
      throw std::runtime_error("the Destinations card did not show its " + std::to_string(rows) +
                               " rows");
    Destination& card = *cascade.views()[0];
    const auto start = Clock::now();
    paintCard(card, card.frame().size, Backdrop{12});
    drawn = since(start);
  };
  const auto close = [&] {
    cascade.closeTree();
    sim.loop.drain();
  };
  open(); // warm, as the floor is
  close();

  double floor = 0;
  double total = 0;
  double draw = 0;
  for (auto _ : state) {
    floor += statusesAlone(all);
    const auto start = Clock::now();
    open();
    total += since(start);
    draw += drawn;
    state.PauseTiming();
    close();
    state.ResumeTiming();
  }
  sim.panels.drop();
  sim.desktop.release();
  sim.loop.drain();

  const auto n = static_cast<double>(state.iterations());
  state.counters["card_ms"] = total * 1e3 / n;
  state.counters["draw_ms"] = draw * 1e3 / n;
  state.counters["statuses_ms"] = floor * 1e3 / n;
  char label[160];
  std::snprintf(label, sizeof label, "%.2f ms to the card drawn (target %.0f ms, %s); %.1fx statx",
                total * 1e3 / n, targetSeconds * 1e3, total / n <= targetSeconds ? "met" : "MISSED",
                total / floor);
  state.SetLabel(label);
}

BENCHMARK(guarded<destinationsCard>)
    ->Name("destinations/50 pinned + 8 recent")
    ->UseRealTime()
    ->MinTime(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tallowmere::bench
