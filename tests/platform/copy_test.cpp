#include "platform/system_error.h"
#include "platform/walked_tree.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/tree_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

namespace tallowmere::testing {
namespace {

struct stat statOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
  return s;
}

void setTimes(const std::string& path, long long seconds, long nanos) {
  const struct timespec times[2] = {{seconds - 100, 5}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void writeSparse(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
  ASSERT_EQ(::pwrite(fd, "tail", 4, 64 << 20), 4);
  ::close(fd);
}

bool supportsAttributes(const std::string& folder) {
  const std::string probe = folder + "/.xattr-probe";
  writeFile(probe);
  const bool ok = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  std::filesystem::remove(probe);
  return ok;
}

// What one row makes in the source tree, and what it must find in the copy.
struct Fidelity {
  const char* what;
  std::function<void(const std::string& src)> make;
  std::function<void(const std::string& src, const std::string& dst)> check;
};

const Fidelity rows[] = {
    {"permissions of files and folders",
     [](const std::string& src) {
       writeFile(src + "/run.sh", "#!/bin/sh\n");
       ::chmod((src + "/run.sh").c_str(), 0751);
       makeFolders(src + "/locked");
       writeFile(src + "/locked/inside.txt", "inside");
       ::chmod((src + "/locked").c_str(), 0555);
     },
     [](const std::string&, const std::string& dst) {
       EXPECT_EQ(statOf(dst + "/run.sh").st_mode & 07777, 0751u);
       EXPECT_EQ(statOf(dst + "/locked").st_mode & 07777, 0555u);
       EXPECT_EQ(readFile(dst + "/locked/inside.txt"), "inside");
     }},
    {"modification times to the nanosecond, a folder's set after its contents",
     [](const std::string& src) {
       makeFolders(src + "/dated");
       writeFile(src + "/dated/old.txt", "old");
       setTimes(src + "/dated/old.txt", 1100000000, 123456789);
       setTimes(src + "/dated", 1200000000, 987654321);
     },
     [](const std::string&, const std::string& dst) {
       const auto file = statOf(dst + "/dated/old.txt");
       EXPECT_EQ(file.st_mtim.tv_sec, 1100000000);
       EXPECT_EQ(file.st_mtim.tv_nsec, 123456789);
       EXPECT_EQ(file.st_atim.tv_sec, 1100000000 - 100);
       const auto folder = statOf(dst + "/dated");
       EXPECT_EQ(folder.st_mtim.tv_sec, 1200000000);
       EXPECT_EQ(folder.st_mtim.tv_nsec, 987654321);
     }},
    {"extended attributes, even of a read-only file",
     [](const std::string& src) {
       if (!supportsAttributes(src)) return;
       writeFile(src + "/tagged.txt");
       ::setxattr((src + "/tagged.txt").c_str(), "user.colour", "red", 3, 0);
       ::chmod((src + "/tagged.txt").c_str(), 0444);
       makeFolders(src + "/tagged folder");
       ::setxattr((src + "/tagged folder").c_str(), "user.colour", "blue", 4, 0);
     },
     [](const std::string& src, const std::string& dst) {
       if (!supportsAttributes(src)) GTEST_SKIP() << "no user extended attributes here";
       char value[8] = {};
       EXPECT_EQ(::getxattr((dst + "/tagged.txt").c_str(), "user.colour", value, sizeof value), 3);
       EXPECT_STREQ(value, "red");
       char other[8] = {};
       EXPECT_EQ(::getxattr((dst + "/tagged folder").c_str(), "user.colour", other, sizeof other),
                 4);
       EXPECT_STREQ(other, "blue");
     }},
    {"sparse regions stay holes", [](const std::string& src) { writeSparse(src + "/sparse.bin"); },
     [](const std::string& src, const std::string& dst) {
       const auto source = statOf(src + "/sparse.bin");
       const auto copy = statOf(dst + "/sparse.bin");
       EXPECT_EQ(copy.st_size, source.st_size);
       EXPECT_LE(copy.st_blocks, source.st_blocks);
       const auto text = readFile(dst + "/sparse.bin");
       EXPECT_EQ(text.substr(0, 4), "head");
       EXPECT_EQ(text.substr(64 << 20), "tail");
     }},
    {"names that are not UTF-8",
     [](const std::string& src) {
       makeFolders(src + "/caf\xE9 latin1");
       writeFile(src + "/caf\xE9 latin1/\xFF\xFE.txt", "odd");
     },
     [](const std::string&, const std::string& dst) {
       EXPECT_EQ(readFile(dst + "/caf\xE9 latin1/\xFF\xFE.txt"), "odd");
     }},
    {"links copied as links, never followed",
     [](const std::string& src) {
       writeFile(src + "/target.txt", "t");
       makeLink("target.txt", src + "/relative");
       makeLink("/nowhere/at/all", src + "/dangling");
       makeLink("/", src + "/to the root");
       setTimes(src + "/relative", 1000000000, 42);
     },
     [](const std::string&, const std::string& dst) {
       EXPECT_EQ(std::filesystem::read_symlink(dst + "/relative"), "target.txt");
       EXPECT_EQ(std::filesystem::read_symlink(dst + "/dangling"), "/nowhere/at/all");
       EXPECT_TRUE(std::filesystem::is_symlink(dst + "/to the root"));
       EXPECT_EQ(statOf(dst + "/relative").st_mtim.tv_sec, 1000000000);
     }},
    {"hard links inside the tree stay linked, links to outside do not come along",
     [](const std::string& src) {
       makeFolders(src + "/sub");
       writeFile(src + "/one.txt", "shared");
       ASSERT_EQ(::link((src + "/one.txt").c_str(), (src + "/sub/two.txt").c_str()), 0);
       ASSERT_EQ(::link((src + "/one.txt").c_str(), (src + "/three.txt").c_str()), 0);
       writeFile(src + "/../outside.txt", "outside");
       ASSERT_EQ(::link((src + "/../outside.txt").c_str(), (src + "/alone.txt").c_str()), 0);
     },
     [](const std::string& src, const std::string& dst) {
       const auto one = statOf(dst + "/one.txt");
       EXPECT_NE(one.st_ino, statOf(src + "/one.txt").st_ino);
       EXPECT_EQ(one.st_nlink, 3u);
       EXPECT_EQ(statOf(dst + "/sub/two.txt").st_ino, one.st_ino);
       EXPECT_EQ(statOf(dst + "/three.txt").st_ino, one.st_ino);
       EXPECT_EQ(readFile(dst + "/sub/two.txt"), "shared");
       EXPECT_EQ(statOf(dst + "/alone.txt").st_nlink, 1u);
       EXPECT_EQ(readFile(dst + "/alone.txt"), "outside");
     }},
    {"empty files, with their permissions, times and attributes",
     [](const std::string& src) {
       writeFile(src + "/empty", "");
       setTimes(src + "/empty", 1300000000, 7);
       writeFile(src + "/empty read-only", "");
       ::chmod((src + "/empty read-only").c_str(), 0440);
       writeFile(src + "/empty setgid", "");
       ::chmod((src + "/empty setgid").c_str(), 02750);
       writeFile(src + "/empty tagged", "");
       if (supportsAttributes(src))
         ::setxattr((src + "/empty tagged").c_str(), "user.colour", "green", 5, 0);
     },
     [](const std::string& src, const std::string& dst) {
       const auto empty = statOf(dst + "/empty");
       EXPECT_TRUE(S_ISREG(empty.st_mode));
       EXPECT_EQ(empty.st_size, 0);
       EXPECT_EQ(empty.st_mode & 07777, statOf(src + "/empty").st_mode & 07777);
       EXPECT_EQ(empty.st_mtim.tv_sec, 1300000000);
       EXPECT_EQ(empty.st_mtim.tv_nsec, 7);
       EXPECT_EQ(statOf(dst + "/empty read-only").st_mode & 07777, 0440u);
       EXPECT_EQ(statOf(dst + "/empty setgid").st_mode & 07777,
                 statOf(src + "/empty setgid").st_mode & 07777);
       if (supportsAttributes(src)) {
         char value[8] = {};
         EXPECT_EQ(::getxattr((dst + "/empty tagged").c_str(), "user.colour", value, sizeof value),
                   5);
         EXPECT_STREQ(value, "green");
       }
     }},
    {"pipes made again", [](const std::string& src) { ::mkfifo((src + "/pipe").c_str(), 0640); },
     [](const std::string&, const std::string& dst) {
       const auto pipe = statOf(dst + "/pipe");
       EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
       EXPECT_EQ(pipe.st_mode & 07777, 0640u);
     }},
};

// Each row on one thread and on four.
class CopyFidelity : public FilingTest,
                     public ::testing::WithParamInterface<std::tuple<Fidelity, unsigned>> {};

TEST_P(CopyFidelity, TheCopyKeepsIt) {
  const auto& [row, threads] = GetParam();
  posix.useTreeThreads(threads);
  makeFolders(tmp / "src");
  row.make(tmp / "src");
  posix.copy(tmp / "src", posix.pin(tmp.path()), "dst");
  row.check(tmp / "src", tmp / "dst");
  EXPECT_NE(statOf(tmp / "dst").st_ino, statOf(tmp / "src").st_ino);
  // The staging removal takes even the read-only folders of a copy.
  posix.remove(posix.pin(tmp.path()), "dst");
  EXPECT_FALSE(std::filesystem::exists(tmp / "dst"));
}

void PrintTo(const Fidelity& row, std::ostream* out) {
  *out << row.what;
}

INSTANTIATE_TEST_SUITE_P(Table, CopyFidelity,
                         ::testing::Combine(::testing::ValuesIn(rows), ::testing::Values(1u, 4u)),
                         [](const auto& test) {
                           std::string name;
                           for (const char c : std::string(std::get<0>(test.param).what))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name + "_on_" + std::to_string(std::get<1>(test.param));
                         });

// What a test compares of a status: all that a receipt's version holds, and the mode.
std::string described(const FileStatus& s) {
  return std::to_string(s.mode) + " " + std::to_string(s.device) + ":" + std::to_string(s.node) +
         " born " + std::to_string(s.birth.seconds) + "." + std::to_string(s.birth.nanos) +
         " size " + std::to_string(s.size) + " modified " + std::to_string(s.modified.seconds) +
         "." + std::to_string(s.modified.nanos) + " changed " + std::to_string(s.changed.seconds) +
         "." + std::to_string(s.changed.nanos);
}

std::map<std::string, std::string> byKey(const std::vector<TreeEntry>& entries) {
  std::map<std::string, std::string> out;
  for (const auto& entry : entries)
    EXPECT_TRUE(out.emplace(entry.key, described(entry.status)).second) << "twice: " << entry.key;
  return out;
}

std::map<std::string, std::string> byKey(const WalkedTree& tree) {
  std::map<std::string, std::string> out;
  tree.each([&out](const WalkedTree::Entry& entry) {
    EXPECT_TRUE(out.emplace(entry.key(), described(entry.status)).second)
        << "twice: " << entry.key();
  });
  EXPECT_EQ(out.size(), tree.size());
  return out;
}

// Folders of files, some read-only, a hard-link set spread over all of them, links, a pipe,
// and depth: work for several threads at once.
void makeWideTree(const std::string& src, int folders) {
  writeFile(src + "/shared", "shared");
  for (int f = 0; f < folders; ++f) {
    const std::string folder = src + "/part " + std::to_string(f);
    makeFolders(folder + "/deeper/deepest");
    for (int i = 0; i < 12; ++i)
      writeFile(folder + "/file " + std::to_string(i), std::string(100 + i, 'a' + f % 26));
    writeFile(folder + "/deeper/deepest/bottom", "bottom");
    writeFile(folder + "/deeper/deepest/empty", "");
    ASSERT_EQ(::link((src + "/shared").c_str(), (folder + "/deeper/shared").c_str()), 0);
    makeLink("file 0", folder + "/link");
    if (f % 3 == 0) ::chmod((folder + "/deeper").c_str(), 0555);
    if (f % 4 == 0) ::chmod((folder + "/file 1").c_str(), 0444);
  }
  ::mkfifo((src + "/pipe").c_str(), 0600);
}

class ParallelCopy : public FilingTest, public ::testing::WithParamInterface<unsigned> {
protected:
  void SetUp() override { posix.useTreeThreads(GetParam()); }
  void TearDown() override {
    for (const auto* name : {"src", "dst"})
      if (std::filesystem::exists(tmp / name)) posix.remove(posix.pin(tmp.path()), name);
  }
};

// The statuses a copy hands on are read once nothing more changes them: a walk of the copy
// afterwards reads the very same, hard links made by other threads and folders' times and
// permissions set after their contents included.
TEST_P(ParallelCopy, TheEntriesItReturnsAreWhatAWalkOfTheCopyReads) {
  makeFolders(tmp / "src");
  makeWideTree(tmp / "src", 12);
  const auto copied = posix.copy(tmp / "src", posix.pin(tmp.path()), "dst");
  const auto walked = posix.walk(posix.pin(tmp / "dst"));
  EXPECT_EQ(copied.entries.size(), 2 + 12 * 19u);
  EXPECT_EQ(byKey(copied.entries), byKey(walked));
  EXPECT_EQ(copied.permissions, statOf(tmp / "src").st_mode & 07777);
  EXPECT_EQ(imageOf(tmp / "dst"), imageOf(tmp / "src"));
}

TEST_P(ParallelCopy, AHardLinkSetIsLinkedOnceAcrossThreads) {
  makeFolders(tmp / "src");
  makeWideTree(tmp / "src", 16);
  posix.copy(tmp / "src", posix.pin(tmp.path()), "dst");
  const auto first = statOf(tmp / "dst/shared");
  EXPECT_EQ(first.st_nlink, 17u);
  EXPECT_NE(first.st_ino, statOf(tmp / "src/shared").st_ino);
  for (int f = 0; f < 16; ++f)
    EXPECT_EQ(statOf(tmp / "dst/part " + std::to_string(f) + "/deeper/shared").st_ino,
              first.st_ino);
  EXPECT_EQ(readFile(tmp / "dst/part 7/deeper/shared"), "shared");
}

// One call fails in one thread: the copy ends with that failure, not with the stops it caused
// in the others, and nothing runs on once it has returned.
TEST_P(ParallelCopy, AFailureInAnyThreadStopsAllAndIsTheOneReported) {
  makeFolders(tmp / "src");
  makeWideTree(tmp / "src", 8);
  for (const std::string failing :
       {"/part 0/file 3", "/part 5/deeper/deepest/bottom", "/part 7/deeper", "/part 2/link"}) {
    SCOPED_TRACE(failing);
    std::atomic<int> calls{0};
    std::atomic<bool> failed{false};
    const TreeWatcher watcher = [&](TreeCall call, const std::string& path) {
      ++calls;
      if (call == TreeCall::create || call == TreeCall::makeFolder) {
        if (path.ends_with(failing)) {
          failed = true;
          throwErrno(ENOSPC);
        }
      }
    };
    EXPECT_EQ(outcome([&] { posix.copy(tmp / "src", posix.pin(tmp.path()), "dst", watcher); }),
              errnoText(ENOSPC));
    const int made = calls;
    EXPECT_TRUE(failed);
    posix.remove(posix.pin(tmp.path()), "dst");
    EXPECT_EQ(calls.load(), made) << "a thread went on after the copy returned";
  }
}

TEST_P(ParallelCopy, AWalkReadsEveryEntryOnceHoweverManyThreads) {
  makeFolders(tmp / "src");
  makeWideTree(tmp / "src", 10);
  const auto entries = byKey(posix.walk(posix.pin(tmp / "src")));
  EXPECT_EQ(entries.size(), 2 + 10 * 19u);
  PosixFileSystem alone;
  alone.useTreeThreads(1);
  EXPECT_EQ(entries, byKey(alone.walk(alone.pin(tmp / "src"))));
  // Each folder is listed once.
  std::vector<std::string> listed;
  std::mutex mutex;
  posix.walk(posix.pin(tmp / "src"), [&](TreeCall call, const std::string& path) {
    const std::lock_guard lock(mutex);
    if (call == TreeCall::list) listed.push_back(path);
  });
  EXPECT_EQ(listed.size(), 1 + 10 * 3u);
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelCopy, ::testing::Values(1u, 2u, 4u, 8u));

TEST(TreeCopy, AFileIsCopiedToItsEndWhateverSizeItReports) {
  TemporaryFolder tmp;
  PosixFileSystem posix;
  const std::string reporter = "/proc/self/status"; // says 0 bytes, holds many
  struct stat s {};
  if (::stat(reporter.c_str(), &s) != 0) GTEST_SKIP() << "no /proc here";
  ASSERT_EQ(s.st_size, 0);
  posix.copy(reporter, posix.pin(tmp.path()), "status");
  const std::string copy = readFile(tmp / "status");
  EXPECT_TRUE(copy.starts_with("Name:")) << copy;
  EXPECT_GT(copy.size(), 100u);
}

TEST(TreeCopy, RefusesAnExistingTarget) {
  TemporaryFolder tmp;
  PosixFileSystem posix;
  writeFile(tmp / "a", "a");
  writeFile(tmp / "taken", "taken");
  EXPECT_EQ(outcome([&] { posix.copy(tmp / "a", posix.pin(tmp.path()), "taken"); }),
            errnoText(EEXIST));
  EXPECT_EQ(readFile(tmp / "taken"), "taken");
}

} // namespace
} // namespace tallowmere::testing
