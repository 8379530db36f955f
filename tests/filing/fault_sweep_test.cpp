#include "filing/filing.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/home_folder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/state_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tallowmere::testing {
namespace {

// Beside the item, things that existed before and must never change.
void buildTree(const std::string& at) {
  makeFolders(at + "/root/Dest/Kept");
  writeFile(at + "/root/Dest/existing.txt", "existing");
  makeFolders(at + "/from/Project/Notes");
  writeFile(at + "/from/Project/Notes/a.txt", "alpha");
  writeFile(at + "/from/Project/.hidden-file", "hidden");
  makeLink("Notes/a.txt", at + "/from/Project/link");
  writeFile(at + "/from/report.txt", "report");
  writeFile(at + "/from/neighbour.txt", "neighbour");
  // Work for several threads: folders side by side, one read-only, a hard link in each, and an
  // empty file.
  makeFolders(at + "/from/Wide");
  writeFile(at + "/from/Wide/shared", "shared");
  for (const char* part : {"a", "b", "c", "d"}) {
    const std::string folder = at + "/from/Wide/" + part;
    makeFolders(folder);
    writeFile(folder + "/one", part);
    writeFile(folder + "/two", "two");
    ASSERT_EQ(::link((at + "/from/Wide/shared").c_str(), (folder + "/shared").c_str()), 0);
  }
  writeFile(at + "/from/Wide/a/empty", "");
  ::chmod((at + "/from/Wide/c").c_str(), 0555);
}

Filing::Result drop(FileSystem& fs, const std::string& at, const std::string& item, bool move) {
  const bool folder = item == "Project" || item == "Wide";
  return Filing::transfer(fs, Url::file(at + "/from/" + item, folder),
                          Url::file(at + "/root/Dest", true), Url::file(at + "/root", true), move);
}

std::string onThreads(unsigned threads) {
  return threads == 0 ? "" : " on " + std::to_string(threads) + " threads";
}

SweepSubject transferSubject(const std::string& item, bool move, unsigned threads = 0) {
  return {(move ? "move " : "copy ") + item + onThreads(threads), buildTree,
          [=](FileSystem& fs, const std::string& at) { drop(fs, at, item, move); },
          [=](const TreeImage& built) {
            return move ? moved(built, "from/" + item, "root/Dest/" + item)
                        : copied(built, "from/" + item, "root/Dest/" + item);
          },
          threads};
}

// The receipt of the drop that the fixture was built with, for the undo to reverse.
SweepSubject undoSubject(const std::string& item, bool move, unsigned threads = 0) {
  auto receipt = std::make_shared<std::optional<DropReceipt>>();
  return {(move ? "undo the move of " : "undo the copy of ") + item + onThreads(threads),
          [=](const std::string& at) {
            buildTree(at);
            PosixFileSystem posix{sessionHomeFolder()};
            *receipt = drop(posix, at, item, move).receipt;
            ASSERT_TRUE(receipt->has_value());
          },
          [=](FileSystem& fs, const std::string&) { (*receipt)->undo(fs); },
          [=](const TreeImage& built) {
            return move ? moved(built, "root/Dest/" + item, "from/" + item)
                        : without(built, "root/Dest/" + item);
          },
          threads};
}

class FaultSweep : public ::testing::TestWithParam<SweepSubject> {
protected:
  // The default Trash is the real one; keep it inside a folder of the test's own.
  TemporaryFolder data;
  ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path() + "/data"};
  StateFolder state;
};

TEST_P(FaultSweep, EveryFailedCallLeavesTheTreeAsTheCallerWasTold) {
  const auto report = sweep(GetParam());
  EXPECT_GT(report.calls, 1u);
  EXPECT_GT(report.failures, 0u);
  std::printf("%s: %zu calls, %zu disturbed runs (%zu failed, %zu succeeded), %zu staging "
              "folders left by a failed removal\n",
              GetParam().name.c_str(), report.calls, report.runs, report.failures, report.successes,
              report.tracesLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FaultSweep,
    ::testing::Values(transferSubject("report.txt", true), transferSubject("Project", true),
                      transferSubject("report.txt", false), transferSubject("Project", false),
                      undoSubject("Project", true), undoSubject("report.txt", false),
                      undoSubject("Project", false), transferSubject("Project", false, 1),
                      transferSubject("Wide", false, 4), undoSubject("Wide", false, 4)),
    [](const auto& test) {
      std::string name;
      for (const char c : test.param.name)
        name += std::isalnum(c) ? c : '_';
      return name;
    });

} // namespace
} // namespace tallowmere::testing
