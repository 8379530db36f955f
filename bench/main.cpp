#include "bench/peer_process.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  try {
    // Before anything else, while this process is small.
    tallowmere::bench::startRssProbe();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    tallowmere::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(std::cout);
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
  } catch (const std::exception& error) {
    std::cerr << "filing_bench: " << error.what() << '\n';
    return 1;
  }
}
