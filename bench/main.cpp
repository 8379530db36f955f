#include "bench/filing_cases.h"
#include "bench/measured_process.h"
#include "bench/page_cache.h"
#include "bench/side_by_side.h"
#include "bench/summary_reporter.h"

#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
  namespace bench = tallowmere::bench;
  try {
    // Before anything else, while this process is small.
    bench::startProcessProbe();
    // Our own options, taken out before the library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
      if (std::string_view(argv[i]) == "--warm-only")
        bench::refuseCold("asked for warm runs only (--warm-only)");
      else if (std::string_view(argv[i]) == "--long")
        bench::includeLongCases();
      else
        argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::registerListingCases();
    bench::registerMoveCases();
    bench::registerCopyCases();
    bench::registerSnapshotCases();
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(std::cout);
    benchmark::Shutdown();
    return reporter.anyFailed() ? 1 : 0;
  } catch (const std::exception& error) {
    std::cerr << "filing_bench: " << error.what() << '\n';
    return 1;
  }
}
