#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tallowmere::bench {

// The console's report, each benchmark's figures kept to compare them once all have run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  struct Figures {
    double seconds = 0; // per iteration; the median when there are repetitions
    benchmark::UserCounters counters;
  };

  // Colours only on a terminal: a custom reporter does not get --benchmark_color's choice.
  SummaryReporter();

  void ReportRuns(const std::vector<Run>& runs) override;

  // Every comparison against its peer, and its target, in plain words.
  void printSummary(std::ostream& out) const;
  bool anyFailed() const { return !failures_.empty(); }

private:
  std::optional<Figures> find(const std::string& name) const;
  double counter(const std::string& name, const std::string& counter) const;

  std::map<std::string, Figures> figures_;
  std::set<std::string> fromMedian_;
  std::map<std::string, std::string> failures_;
};

} // namespace tallowmere::bench
