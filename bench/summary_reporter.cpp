#include "bench/summary_reporter.h"

#include "bench/measurements.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tallowmere::bench {
namespace {

std::string key(const benchmark::BenchmarkReporter::Run& run) {
  const auto& name = run.run_name;
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string duration(double seconds) {
  if (seconds >= 1) return format("%.2f s", seconds);
  if (seconds >= 1e-3) return format("%.1f ms", seconds * 1e3);
  if (seconds >= 1e-6) return format("%.1f us", seconds * 1e6);
  return format("%.0f ns", seconds * 1e9);
}

std::string mebibytes(double bytes) {
  return format("%.1f MiB", bytes / (1 << 20));
}

std::string grouped(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// "7.3x faster" or "1.4x slower", from our time and the peer's.
std::string speed(double ours, double peer) {
  return ours <= peer ? format("%.2fx faster", peer / ours) : format("%.2fx slower", ours / peer);
}

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

bool colourTerminal() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && term != nullptr && std::string_view(term) != "dumb";
}

} // namespace

SummaryReporter::SummaryReporter()
    : ConsoleReporter(colourTerminal() ? OO_ColorTabular : OO_Tabular) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const auto& run : runs) {
    const std::string name = key(run);
    if (run.error_occurred) {
      failures_[name] = run.error_message;
      continue;
    }
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration && !fromMedian_.contains(name);
    if (!median && !single) continue;
    const double seconds =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    figures_[name] = {seconds, run.counters};
    if (median) fromMedian_.insert(name);
  }
  ConsoleReporter::ReportRuns(runs);
}

std::optional<SummaryReporter::Figures> SummaryReporter::find(const std::string& name) const {
  const auto found = figures_.find(name);
  if (found == figures_.end()) return std::nullopt;
  return found->second;
}

double SummaryReporter::counter(const std::string& name, const std::string& counter) const {
  const auto figures = find(name);
  if (!figures) return NAN;
  const auto found = figures->counters.find(counter);
  return found == figures->counters.end() ? NAN : found->second.value;
}

void SummaryReporter::printSummary(std::ostream& out) const {
  if (figures_.empty() && failures_.empty()) return; // nothing ran, say a listing of names
  out << "\nSummary (each ratio from this run; the peers ran warm on the same file system)\n";

  const auto missing = [&](const std::string& what, std::initializer_list<const char*> names) {
    std::string reason = "not measured";
    for (const char* name : names) {
      if (const auto failed = failures_.find(name); failed != failures_.end())
        reason = "failed (" + std::string(name) + ": " + failed->second + ")";
    }
    out << "  " << what << ": " << reason << '\n';
  };

  const std::string listing = "Listing::read vs ls -1v, " + grouped(listingEntries) + " entries";
  const auto ours = find(listingOurs);
  const auto ls = find(listingPeer);
  if (ours && ls) {
    out << "  " << listing << ": " << speed(ours->seconds, ls->seconds) << " ("
        << duration(ours->seconds) << " vs " << duration(ls->seconds)
        << "; target >= " << format("%.0fx faster", listingTargetSpeedup) << ": "
        << verdict(ls->seconds / ours->seconds >= listingTargetSpeedup) << ")\n";
    out << "  Memory: peak heap during one Listing::read "
        << mebibytes(counter(listingOurs, peakHeapCounter)) << "; ls -1v max RSS "
        << mebibytes(counter(listingPeer, maxRssCounter)) << '\n';
  } else {
    missing(listing, {listingOurs, listingPeer});
  }

  const std::string small = std::string(moveOurs) + "/" + std::to_string(moveSmallEntries);
  const std::string large = std::string(moveOurs) + "/" + std::to_string(moveLargeEntries);
  const std::string move = "Move of a folder of " + grouped(moveLargeEntries) +
                           " entries vs one of " + grouped(moveSmallEntries);
  const auto smallMove = find(small);
  const auto largeMove = find(large);
  if (smallMove && largeMove) {
    out << "  " << move << ": " << format("%.2fx the time", largeMove->seconds / smallMove->seconds)
        << " (" << duration(largeMove->seconds) << " vs " << duration(smallMove->seconds)
        << "; target ~1x, no growth with size)\n";
  } else {
    missing(move, {small.c_str(), large.c_str()});
  }

  const auto copies = [&](const std::string& what, const char* oursName, const char* peerName) {
    const auto mine = find(oursName);
    const auto cp = find(peerName);
    if (!mine || !cp) return missing(what, {oursName, peerName});
    const double ratio = mine->seconds / cp->seconds;
    out << "  " << what << ": " << format("%.2fx cp's time", ratio) << ", "
        << speed(mine->seconds, cp->seconds) << " (" << duration(mine->seconds) << " vs "
        << duration(cp->seconds) << "; target <= " << format("%.1fx", copyTargetSlowdown) << ": "
        << verdict(ratio <= copyTargetSlowdown) << ")\n";
  };
  copies("Copy of " + grouped(copyTreeFiles) + " small files, Filing::transfer vs cp -a",
         copyTreeOurs, copyTreePeer);
  copies("Copy of one " + format("%.0f GiB", static_cast<double>(copyFileBytes) / (1 << 30)) +
             " file, Filing::transfer vs cp -a",
         copyFileOurs, copyFilePeer);

  const std::string snapshot = "Snapshot of " + grouped(snapshotEntries) + " entries";
  if (const auto taken = find(snapshotOurs)) {
    const double perEntry = taken->seconds / static_cast<double>(snapshotEntries);
    out << "  " << snapshot << ": " << duration(perEntry) << " per entry ("
        << format("%.2f M entries/s", 1e-6 / perEntry) << ", " << duration(taken->seconds)
        << " in all)\n";
  } else {
    missing(snapshot, {snapshotOurs});
  }
}

} // namespace tallowmere::bench
