#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tallowmere::bench {

// The console's report, then every case that ran side by side with its contenders, and the
// targets met or missed.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  // Colours only on a terminal: a custom reporter does not get --benchmark_color's choice.
  SummaryReporter();

  void ReportRuns(const std::vector<Run>& runs) override;

  void printSummary(std::ostream& out) const;
  bool anyFailed() const { return !failures_.empty(); }

private:
  std::map<std::string, std::string> failures_;
};

} // namespace tallowmere::bench
