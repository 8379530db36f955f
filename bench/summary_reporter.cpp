#include "bench/summary_reporter.h"

#include "bench/driver/driver_calls.h"
#include "bench/measured_process.h"
#include "bench/measurements.h"
#include "bench/page_cache.h"
#include "bench/side_by_side.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tallowmere::bench {
namespace {

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string duration(double seconds) {
  if (seconds >= 1) return format("%.2f s", seconds);
  if (seconds >= 1e-3) return format("%.1f ms", seconds * 1e3);
  return format("%.0f us", seconds * 1e6);
}

std::string mebibytes(double bytes) {
  return format("%.1f MiB", bytes / (1 << 20));
}

std::string padded(std::string text, std::size_t width) {
  // Column widths in characters, not bytes: every label here is ASCII.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string leftPadded(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

bool colourTerminal() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && term != nullptr && std::string_view(term) != "dumb";
}

void printCase(std::ostream& out, const Measured& measured) {
  out << "\n  " << measured.title << ", " << (measured.cold ? "cold" : "warm") << " ("
      << measured.name << ", median of " << measured.rounds << ", "
      << format("%.0f s", measured.took) << " in all)\n";
  double oursSeconds = NAN;
  for (const auto& figure : measured.figures) {
    if (figure.role == Role::ours) {
      oursSeconds = figure.seconds;
      break;
    }
  }
  for (const auto& figure : measured.figures) {
    out << "    " << padded(figure.label, 28) << leftPadded(duration(figure.seconds), 10)
        << leftPadded(format("%.2fx ours", figure.seconds / oursSeconds), 13) << "   max RSS "
        << leftPadded(mebibytes(static_cast<double>(figure.maxRss)), 10) << '\n';
  }
}

// One target: what was asked, what was measured, and the verdict; "not measured" where the
// case did not run.
class Targets {
public:
  explicit Targets(std::ostream& out) : out_(out) {}

  void ratio(const std::string& what, const std::string& caseName, const char* mine,
             const char* against, double target) {
    const Figure* a = findFigure(caseName, mine);
    const Figure* b = findFigure(caseName, against);
    if (a == nullptr || b == nullptr) return notMeasured(what);
    const double value = a->seconds / b->seconds;
    line(value <= target, what, format("%.2fx", value));
  }

  void acrossCases(const std::string& what, const std::string& big, const std::string& small,
                   double target) {
    const Figure* a = findFigure(big, oursLabel);
    const Figure* b = findFigure(small, oursLabel);
    if (a == nullptr || b == nullptr) return notMeasured(what);
    const double value = a->seconds / b->seconds;
    line(value <= target, what, format("%.2fx", value));
  }

  void memory(const std::string& what, const std::string& caseName, double limit) {
    const Figure* a = findFigure(caseName, oursLabel);
    if (a == nullptr) return notMeasured(what);
    line(static_cast<double>(a->maxRss) < limit, what, mebibytes(static_cast<double>(a->maxRss)));
  }

private:
  void line(bool met, const std::string& what, const std::string& value) {
    out_ << "  " << (met ? "met     " : "MISSED  ") << what << ": " << value << '\n';
  }
  void notMeasured(const std::string& what) { out_ << "  -       " << what << ": not measured\n"; }

  std::ostream& out_;
};

} // namespace

SummaryReporter::SummaryReporter()
    : ConsoleReporter(colourTerminal() ? OO_ColorTabular : OO_Tabular) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const auto& run : runs) {
    if (run.error_occurred) failures_[run.benchmark_name()] = run.error_message;
  }
  ConsoleReporter::ReportRuns(runs);
}

void SummaryReporter::printSummary(std::ostream& out) const {
  const auto& cases = measuredCases();
  if (cases.empty() && failures_.empty()) return; // nothing ran, say a listing of names
  out << "\nSummary: whole processes, each forked from one small probe process under "
         "LC_ALL=C.UTF-8, output to /dev/null;\n"
         "each case's contenders run in turn, the order turned every round; times are medians, "
         "max RSS the highest\n"
         "of a contender's runs by wait4 (a process that does nothing: "
      << mebibytes(static_cast<double>(runMeasured({"true"}).maxRss)) << ").\n";
  if (const auto reason = coldUnavailable())
    out << "Cold runs skipped: " << *reason << ".\n";
  else
    out << "Cold runs: sync and drop_caches (page, dentry and inode caches) before each run, "
           "then the program\nrun once on a tiny tree, so that only the fixture is cold.\n";
  if (!leftOutCases().empty()) {
    out << "Left out, as they take minutes (bench/run --long runs them):";
    for (const auto& name : leftOutCases())
      out << ' ' << name;
    out << ".\n";
  }
  out << "Threads: our copy on " << driver::copyThreads() << ", the copy floors on "
      << driver::parallelCopyThreads() << " (min(8, cores)); our snapshot and its floor on "
      << driver::snapshotThreads() << ".\n";

  for (const auto& measured : cases)
    printCase(out, measured);
  for (const auto& [name, message] : failures_)
    out << "\n  " << name << ": failed (" << message << ")\n";

  out << "\nTargets (warm figures of this run)\n";
  Targets targets(out);
  targets.memory("Listing of 1,000,000 names, peak memory < 120 MiB",
                 caseName("listing", std::size_t{1'000'000}, false), listingPeakTarget);
  const std::string small = caseName("copy_small_files", smallTreeFiles, false);
  targets.ratio("Copy of 10,000 small files <= 0.35x cp -a", small, oursLabel, cpArchive,
                smallTreeTarget);
  const std::string empty = caseName("copy_empty_files", emptyTreeFiles, false);
  targets.ratio("Copy of 200,000 empty files <= 0.3x cp -a", empty, oursLabel, cpArchive,
                emptyTreeTarget);
  targets.ratio("Copy of 200,000 empty files <= 1.5x the create-only floor", empty, oursLabel,
                floorCreate, emptyTreeFloorTarget);
  targets.ratio("Copy of one 1 GiB file ~ the copy_file_range floor (<= 1.1x)",
                caseName("copy_large_file", "1GiB", false), oursLabel, floorCopyRange,
                largeFileFloorTarget);
  targets.ratio("Snapshot of 100,000 entries <= 1.2x the getdents64 + statx floor",
                caseName("snapshot", snapshotEntries, false), oursLabel, floorWalk,
                snapshotFloorTarget);
  targets.acrossCases("Move of 100,000 entries vs 1,000: constant (<= 1.5x)",
                      caseName("move", moveLargeEntries, false),
                      caseName("move", moveSmallEntries, false), moveGrowthTarget);
}

} // namespace tallowmere::bench
