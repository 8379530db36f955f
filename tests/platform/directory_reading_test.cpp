#include "platform/posix/directory_reading.h"

#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tallowmere::testing {
namespace {

// A folder too big for one read of the kernel, some of its entries folders.
class DirectoryReading : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 3000; ++i) {
      const std::string path = tmp / ("an entry with a longish name, number " + std::to_string(i));
      if (i % 3 == 0)
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
      else
        writeFile(path);
    }
  }
  int open() const { return ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

  TemporaryFolder tmp;
};

struct Taken final : EntrySink {
  std::vector<std::pair<std::string, DirectoryEntry::Kind>> entries;
  std::size_t failAt = SIZE_MAX;
  void take(std::string_view name, DirectoryEntry::Kind kind) override {
    if (entries.size() + 1 == failAt) throw std::runtime_error("the sink refused");
    entries.emplace_back(name, kind);
  }
};

// Its entries are taken on another thread while the next are read: each once, in the order
// the kernel gives them.
TEST_F(DirectoryReading, ABigFolderIsTakenWholeInTheKernelsOrder) {
  std::vector<std::pair<std::string, DirectoryEntry::Kind>> expected;
  DIR* folder = ::opendir(tmp.path().c_str());
  ASSERT_NE(folder, nullptr);
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    expected.emplace_back(name, entry->d_type == DT_DIR ? DirectoryEntry::Kind::directory
                                                        : DirectoryEntry::Kind::regular);
  }
  ::closedir(folder);
  ASSERT_EQ(expected.size(), 3000u);

  const int fd = open();
  ASSERT_GE(fd, 0);
  Taken taken;
  readEntries(fd, taken);
  ::close(fd);
  EXPECT_EQ(taken.entries, expected);
}

// The taking fails midway: the reading ends with its failure, and nothing more is taken.
TEST_F(DirectoryReading, AFailedTakeEndsTheReadingAndNoMoreIsTaken) {
  for (const std::size_t failAt : {std::size_t{1}, std::size_t{1500}, std::size_t{3000}}) {
    SCOPED_TRACE(failAt);
    const int fd = open();
    ASSERT_GE(fd, 0);
    Taken taken;
    taken.failAt = failAt;
    EXPECT_THROW(readEntries(fd, taken), std::runtime_error);
    ::close(fd);
    EXPECT_EQ(taken.entries.size(), failAt - 1);
  }
}

} // namespace
} // namespace tallowmere::testing
