#include "bench/side_by_side.h"

#include "bench/fixture_trees.h"
#include "bench/measured_process.h"
#include "bench/page_cache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace tallowmere::bench {
namespace {

bool longCases = false;

std::vector<std::string>& leftOut() {
  static std::vector<std::string> names;
  return names;
}

std::vector<Measured>& measured() {
  static std::vector<Measured> cases;
  return cases;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void runOnce(const Contender& contender, const std::vector<std::string>& command) {
  if (command.empty()) return;
  runMeasured(command);
  if (contender.cleanup) contender.cleanup();
}

Measured runRounds(const Case& measuring, const std::vector<Contender>& contenders) {
  const std::size_t count = contenders.size();
  // Every program once untimed: its binary and libraries, and the fixture when warm, in the
  // cache as they are for the rounds.
  const bool whole = !measuring.cold && measuring.warmUp;
  for (const auto& contender : contenders)
    runOnce(contender, whole ? contender.command : contender.primer);

  std::vector<std::vector<double>> seconds(count);
  std::vector<std::int64_t> maxRss(count, 0);
  for (int round = 0; round < measuring.rounds; ++round) {
    for (std::size_t turn = 0; turn < count; ++turn) {
      const std::size_t i = (static_cast<std::size_t>(round) + turn) % count;
      const Contender& contender = contenders[i];
      settle(measuring.settled);
      if (measuring.cold) {
        dropCaches();
        if (!contender.primer.empty()) runOnce(contender, contender.primer);
      }
      const ProcessRun run = runMeasured(contender.command);
      if (contender.cleanup) contender.cleanup();
      seconds[i].push_back(run.seconds);
      maxRss[i] = std::max(maxRss[i], run.maxRss);
    }
  }

  Measured result{measuring.name, measuring.title, measuring.cold, measuring.rounds, {}};
  for (std::size_t i = 0; i < count; ++i)
    result.figures.push_back(
        {contenders[i].label, contenders[i].role, median(seconds[i]), maxRss[i]});
  return result;
}

} // namespace

void includeLongCases() {
  longCases = true;
}

const std::vector<std::string>& leftOutCases() {
  return leftOut();
}

void registerCase(Case measuring) {
  if (measuring.cold && coldUnavailable()) return;
  if (measuring.longOnly && !longCases) {
    leftOut().push_back(measuring.name);
    return;
  }
  const std::string name = measuring.name;
  benchmark::RegisterBenchmark(
      name.c_str(),
      [measuring](benchmark::State& state) {
        try {
          const auto started = std::chrono::steady_clock::now();
          const auto contenders = measuring.contenders();
          Measured result = runRounds(measuring, contenders);
          result.took =
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
          double oursSeconds = 0;
          for (const auto& figure : result.figures) {
            if (figure.role == Role::ours) {
              oursSeconds = figure.seconds;
              break;
            }
          }
          for (auto _ : state)
            state.SetIterationTime(oursSeconds);
          measured().push_back(std::move(result));
        } catch (const std::exception& error) {
          state.SkipWithError(error.what());
        }
      })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

const std::vector<Measured>& measuredCases() {
  return measured();
}

const Figure* findFigure(const std::string& caseName, const std::string& label) {
  for (const auto& each : measured()) {
    if (each.name != caseName) continue;
    for (const auto& figure : each.figures) {
      if (figure.label == label) return &figure;
    }
  }
  return nullptr;
}

std::string driverProgram() {
  return TALLOWMERE_BENCH_DRIVER;
}

std::string floorProgram() {
  return TALLOWMERE_BENCH_FLOOR;
}

} // namespace tallowmere::bench
