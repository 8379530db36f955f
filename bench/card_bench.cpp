// How long the pointer at rest over a big folder waits for its card, with the real App on the
// simulated desktop and the card painted offscreen by the panels' own painting code: the
// listing on the queue (the check and the reading), the main thread's part (placing the card,
// making its rows, showing it), the painting, and, as the floor, the getdents calls alone on the
// same folder. The queue's work after the card shows (the order of the rows past the first few) is
// told apart.
#include "app/app.h"
#include "bench/guarded.h"
#include "bench/heap_peak.h"
#include "bench/scratch_folder.h"
#include "platform/qt/card_renderer.h"
#include "platform/qt/qt_runtime.h"
#include "platform/sim/sim_platform.h"
#include "platform/system_error.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tallowmere::bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The target: from the pointer at rest to the card drawn, at most this many times the
// getdents calls of the folder alone.
constexpr double cardTargetRatio = 1.3;
// The main thread's part of one card, whatever the folder holds.
constexpr double mainTargetSeconds = 1e-3;

struct Shape {
  std::size_t folders;
  std::size_t files;
};

void makeEntries(const std::string& path, const Shape& shape) {
  if (::mkdir(path.c_str(), 0755) != 0) throwErrno();
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) throwErrno();
  char name[64];
  for (std::size_t i = 0; i < shape.folders; ++i) {
    std::snprintf(name, sizeof name, "Album %zu disc %zu", i / 10, i % 10);
    if (::mkdirat(folder, name, 0755) != 0) throwErrno();
  }
  for (std::size_t i = 0; i < shape.files; ++i) {
    std::snprintf(name, sizeof name, "Report %zu draft %zu.txt", i / 10, i % 10);
    const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) throwErrno();
    ::close(file);
  }
  ::syncfs(folder);
  ::close(folder);
}

// One folder of each shape, made on first use under the scratch folder.
const std::string& fixture(const Shape& shape) {
  static std::map<std::pair<std::size_t, std::size_t>, std::string> made;
  const auto key = std::make_pair(shape.folders, shape.files);
  if (const auto found = made.find(key); found != made.end()) return found->second;
  const std::string path = scratchFolder() + "/Card " + std::to_string(shape.folders) + "-" +
                           std::to_string(shape.files);
  makeEntries(path, shape);
  return made.emplace(key, path).first->second;
}

// The seconds of the getdents calls of one reading of the folder, in the fewest calls.
double getdentsAlone(const std::string& path) {
  constexpr std::size_t bufferSize = 256 * 1024;
  static const auto buffer = std::make_unique<std::uint64_t[]>(bufferSize / sizeof(std::uint64_t));
  const auto start = Clock::now();
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) throwErrno();
  for (;;) {
    const long got = ::syscall(SYS_getdents64, folder, buffer.get(), bufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throwErrno();
    if (got == 0) break;
  }
  ::close(folder);
  return since(start);
}

// The simulated loop, with the time its queues' work takes counted apart.
class TimedLoop final : public Loop {
public:
  explicit TimedLoop(SimLoop& inner) : inner_(inner), global_(inner.global(), queued_) {}

  void post(std::function<void()> work) override {
    inner_.post([this, work = std::move(work)] {
      work();
      if (!shownAt_ && shown_ && shown_()) shownAt_ = {Clock::now(), queued_};
    });
  }
  std::shared_ptr<Timer> after(double seconds, TimerMode mode,
                               std::function<void()> fire) override {
    return inner_.after(seconds, mode, std::move(fire));
  }
  std::shared_ptr<Timer> every(double seconds, TimerMode mode,
                               std::function<void()> fire) override {
    return inner_.every(seconds, mode, std::move(fire));
  }
  Queue& global() override { return global_; }
  std::shared_ptr<Queue> serial(const std::string& label) override { return inner_.serial(label); }
  double uptime() override { return inner_.uptime(); }

  // Seconds of queue work since the last call.
  double takeQueued() { return std::exchange(queued_, 0.0); }

  // Watches for the card: the first main work after which `shown` holds is when it showed.
  void watch(std::function<bool()> shown) {
    shown_ = std::move(shown);
    shownAt_.reset();
  }
  // When the card showed, and the queue work done by then; none when it has not.
  struct Shown {
    Clock::time_point at;
    double queued;
  };
  std::optional<Shown> shownAt() const { return shownAt_; }

private:
  class TimedQueue final : public Queue {
  public:
    TimedQueue(Queue& inner, double& total) : inner_(inner), total_(total) {}
    void async(std::function<void()> work) override {
      inner_.async([&total = total_, work = std::move(work)] {
        const auto start = Clock::now();
        work();
        total += since(start);
      });
    }

  private:
    Queue& inner_;
    double& total_;
  };

  SimLoop& inner_;
  double queued_ = 0;
  TimedQueue global_;
  std::function<bool()> shown_;
  std::optional<Shown> shownAt_;
};

const QtRuntime& drawing() {
  // Drawing needs no display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static const QtRuntime runtime;
  return runtime;
}

void openCard(benchmark::State& state, const Shape& shape) {
  drawing();
  const std::string& path = fixture(shape);
  const std::string work = scratchFolder() + "/card-work";
  ::mkdir(work.c_str(), 0700);
  ::setenv("XDG_STATE_HOME", work.c_str(), 1);
  SimPlatform sim(work, std::nullopt);
  sim.services.setBoolDefault("setupComplete", true);
  TimedLoop timed(sim.loop);
  const auto app = App::create(
      {timed, sim.desktop, sim.tree, sim.fs, sim.panels, sim.bar, sim.services, sim.windows});
  app->applicationDidFinishLaunching();
  sim.loop.drain();
  Cascade& cascade = app->cascade();
  const Url folder = Url::file(path, true);
  const Point at{400, 500};

  // Opens the card and lets its listing arrive. The clock stops when the card shows; the
  // queue work after it (the order of the rows past the first) is counted apart.
  double queued = 0;
  double main = 0;
  double later = 0;
  const auto open = [&] {
    sim.desktop.press(at);
    timed.watch([&] { return !cascade.views().empty() && !cascade.views()[0]->rows.empty(); });
    const auto start = Clock::now();
    cascade.probeOpen(folder, at);
    sim.loop.drain();
    const auto shown = timed.shownAt();
    if (!shown) throw std::runtime_error("the card of " + path + " did not show");
    const double all = std::chrono::duration<double>(shown->at - start).count();
    queued = shown->queued;
    later = timed.takeQueued() - queued;
    main = all - queued;
  };
  const auto close = [&] {
    cascade.closeTree();
    sim.desktop.release();
    sim.loop.drain();
    return timed.takeQueued();
  };
  // Warm, as the floor is: the folder read once, and the fonts of a card loaded, as a running
  // program has them.
  open();
  paintCard(*cascade.views()[0], cascade.views()[0]->frame().size, Backdrop{12});
  close();

  double floor = 0;
  double background = 0;
  double foreground = 0;
  double draw = 0;
  double rest = 0;
  double freeing = 0;
  for (auto _ : state) {
    floor += getdentsAlone(path);
    open();
    background += queued;
    foreground += main;
    rest += later;
    Destination& card = *cascade.views()[0];
    const auto start = Clock::now();
    paintCard(card, card.frame().size, Backdrop{12});
    draw += since(start);
    freeing += close();
  }

  // Counted once, apart, so that the timed runs pay nothing for the counting.
  std::size_t peak = 0;
  {
    const HeapPeak heap;
    open();
    peak = heap.bytes();
  }
  close();

  const auto n = static_cast<double>(state.iterations());
  const double total = (background + foreground + draw) / n;
  const double ratio = total / (floor / n);
  const auto ms = [&](double seconds) {
    return benchmark::Counter(seconds * 1e3 / n, benchmark::Counter::kDefaults);
  };
  state.counters["getdents_ms"] = ms(floor);
  state.counters["background_ms"] = ms(background);
  state.counters["main_ms"] = ms(foreground);
  state.counters["draw_ms"] = ms(draw);
  state.counters["free_ms"] = ms(freeing);
  state.counters["rest_ms"] = ms(rest);
  state.counters["vs_getdents"] = ratio;
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1 << 20);
  char label[160];
  std::snprintf(label, sizeof label, "%.2fx getdents (target %.1fx, %s); main %.2f ms (%s)", ratio,
                cardTargetRatio, ratio <= cardTargetRatio ? "met" : "MISSED", foreground * 1e3 / n,
                foreground / n < mainTargetSeconds ? "met" : "MISSED");
  state.SetLabel(label);
}

void tenThousandFolders(benchmark::State& state) {
  openCard(state, {10'000, 0});
}
void hundredThousandFolders(benchmark::State& state) {
  openCard(state, {100'000, 0});
}
void millionEntries(benchmark::State& state) {
  openCard(state, {100'000, 900'000});
}

// Real time: the listing shares its sorting among threads.
BENCHMARK(guarded<tenThousandFolders>)
    ->Name("card/10k subfolders")
    ->UseRealTime()
    ->MinTime(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<hundredThousandFolders>)
    ->Name("card/100k subfolders")
    ->UseRealTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<millionEntries>)
    ->Name("card/1M entries")
    ->UseRealTime()
    ->MinTime(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tallowmere::bench
