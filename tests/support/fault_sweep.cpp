#include "tests/support/fault_sweep.h"

#include "platform/posix/posix_file_system.h"
#include "platform/system_error.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/home_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>

namespace tallowmere::testing {
namespace {

using Call = FaultyFileSystem::Call;

struct Fault {
  std::size_t at;
  int error;
  bool onward;     // every call from `at` on fails
  bool afterwards; // call `at` does its work, then fails
  std::string describe() const {
    return "call " + std::to_string(at) + " errno " + std::to_string(error) +
           (onward ? " onward" : "") + (afterwards ? " after its work" : "");
  }
};

bool isStaging(const std::string& key) {
  for (std::size_t at = 0; at < key.size();) {
    if (key.compare(at, 12, ".tallowmere-") == 0) return true;
    const auto slash = key.find('/', at);
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return false;
}

TreeImage withoutStaging(const TreeImage& image, bool& found) {
  TreeImage out;
  for (const auto& [key, entry] : image) {
    if (isStaging(key))
      found = true;
    else
      out[key] = entry;
  }
  return out;
}

// A file system that fails the calls that the fault names, counting calls as they come.
class Disturbed {
public:
  Disturbed(const std::optional<Fault>& fault, unsigned threads) : fs(posix) {
    posix.useTreeThreads(threads);
    fs.always([this, fault](Call call, const std::string&) {
      const std::size_t index = calls.fetch_add(1);
      // Copies and removals are the caller's own calls, made on its thread.
      if (call == Call::copy || call == Call::remove) outer = index;
      if (!fault || fault->afterwards ||
          !(index == fault->at || (fault->onward && index > fault->at)))
        return;
      if (call == Call::remove) removalFailed = true;
      throwErrno(fault->error);
    });
    if (fault && fault->afterwards)
      fs.after([this, f = *fault](Call call, const std::string&) {
        if (outer != f.at) return;
        if (call == Call::remove) removalFailed = true;
        throwErrno(f.error);
      });
  }
  PosixFileSystem posix{sessionHomeFolder()};
  FaultyFileSystem fs;
  std::atomic<std::size_t> calls{0};
  std::size_t outer = std::numeric_limits<std::size_t>::max();
  std::atomic<bool> removalFailed{false};
};

} // namespace

SweepReport sweep(const SweepSubject& subject) {
  SweepReport report;
  std::vector<Call> calls;
  {
    TemporaryFolder folder;
    subject.build(folder.path());
    Disturbed clean(std::nullopt, subject.threads);
    subject.run(clean.fs, folder.path());
    for (const auto& record : clean.fs.log())
      calls.push_back(record.call);
    report.calls = calls.size();
  }

  std::vector<Fault> faults;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    for (const int error : {EIO, ENOSPC, EACCES})
      faults.push_back({k, error, false, false});
    faults.push_back({k, EIO, true, false});
    if (calls[k] == Call::copy || calls[k] == Call::remove) faults.push_back({k, EIO, false, true});
  }

  for (const auto& fault : faults) {
    SCOPED_TRACE(subject.name + ": " + fault.describe());
    TemporaryFolder folder;
    subject.build(folder.path());
    const TreeImage built = imageOf(folder.path());
    Disturbed disturbed(fault, subject.threads);
    bool succeeded = true;
    try {
      subject.run(disturbed.fs, folder.path());
    } catch (const std::exception&) {
      succeeded = false;
    }
    ++report.runs;
    ++(succeeded ? report.successes : report.failures);

    bool staging = false;
    const TreeImage after = withoutStaging(imageOf(folder.path()), staging);
    if (staging) {
      ++report.tracesLeft;
      EXPECT_TRUE(disturbed.removalFailed.load()) << "a staging folder was left behind";
    }
    const TreeImage expected = succeeded ? subject.success(built) : built;
    EXPECT_EQ(after, expected) << (succeeded ? "told success:" : "told failure:")
                               << differences(expected, after);
  }
  return report;
}

} // namespace tallowmere::testing
