// The staging journal: what the file system records of the staging folders it makes.
#include "platform/posix/staging_journal.h"
#include "tests/support/filing_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere::testing {
namespace {

class Journal : public FilingTest {};

TEST_F(Journal, KeepsPathsOfAnyBytes) {
  const std::vector<StagingRecord> records{
      {"/a/b/.tallowmere-X", 1, 2, {3, 4}},
      {"/with\nnewline/and\\backslash/ and blanks ", 18446744073709551615u, 0, {-1, 999999999}},
  };
  updateJournal(state.journal(), [&](std::vector<StagingRecord>& kept) { kept = records; });
  EXPECT_EQ(readJournal(state.journal()), records);
  struct stat folder {};
  ASSERT_EQ(::stat(state.journal().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(Journal, DamageReadsAsEmpty) {
  const std::string good = "tallowmere staging 1\n1 2 3 4 /a/.tallowmere-X\n";
  const std::vector<std::string> damaged{
      "",
      "tallowmere staging 2\n1 2 3 4 /a\n",
      "tallowmere staging 1\n1 2 3 4 /a",         // cut short
      "tallowmere staging 1\n1 2 x 4 /a\n",       // not a number
      "tallowmere staging 1\n1 2 3 4 relative\n", // not absolute
      "tallowmere staging 1\n1 2 3 4 /a\\q\n",    // an unknown escape
      good + std::string(journalLimit, '#'),      // too long to be ours
  };
  makeFolders(state.journal());
  writeFile(state.journal() + "/staging", good);
  ASSERT_EQ(readJournal(state.journal()).size(), 1u);
  for (const auto& text : damaged) {
    SCOPED_TRACE(text.substr(0, 40));
    writeFile(state.journal() + "/staging", text);
    EXPECT_EQ(readJournal(state.journal()), std::vector<StagingRecord>{}) << text.substr(0, 40);
  }
  // A damaged journal is written anew, not extended.
  updateJournal(state.journal(), [](std::vector<StagingRecord>& records) {
    records.push_back({"/b", 1, 1, {}});
  });
  EXPECT_EQ(readJournal(state.journal()), (std::vector<StagingRecord>{{"/b", 1, 1, {}}}));
}

TEST_F(Journal, NeverGrowsPastItsLimitAndLetsTheOldestGo) {
  const std::string longPath = "/" + std::string(2000, 'p');
  for (std::uint64_t node = 0; node < 40; ++node) {
    updateJournal(state.journal(), [&](std::vector<StagingRecord>& records) {
      records.push_back({longPath, 1, node, {}});
    });
  }
  const auto records = readJournal(state.journal());
  ASSERT_FALSE(records.empty());
  EXPECT_LT(records.size(), 40u);
  EXPECT_EQ(records.back().node, 39u) << "the newest stays";
  EXPECT_LE(std::filesystem::file_size(state.journal() + "/staging"), journalLimit);
}

// Updates from several threads and several processes at once lose nothing.
TEST_F(Journal, UpdatesTakeTurns) {
  constexpr int workers = 4;
  constexpr int each = 25;
  const auto add = [this](int worker) {
    for (int i = 0; i < each; ++i) {
      updateJournal(state.journal(), [&](std::vector<StagingRecord>& records) {
        records.push_back(
            {"/w", static_cast<std::uint64_t>(worker), static_cast<std::uint64_t>(i), {}});
      });
    }
  };
  std::vector<pid_t> children;
  for (int worker = 0; worker < workers; ++worker) {
    SCOPED_TRACE(::testing::Message() << "worker " << worker);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      add(worker);
      ::_exit(0);
    }
    children.push_back(child);
  }
  std::vector<std::thread> threads;
  for (int worker = workers; worker < 2 * workers; ++worker)
    threads.emplace_back(add, worker);
  for (auto& thread : threads)
    thread.join();
  for (const pid_t child : children) {
    SCOPED_TRACE(::testing::Message() << "child " << child);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(readJournal(state.journal()).size(), static_cast<std::size_t>(2 * workers * each));
}

} // namespace
} // namespace tallowmere::testing
