#include "tests/support/filing_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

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
    {"pipes made again", [](const std::string& src) { ::mkfifo((src + "/pipe").c_str(), 0640); },
     [](const std::string&, const std::string& dst) {
       const auto pipe = statOf(dst + "/pipe");
       EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
       EXPECT_EQ(pipe.st_mode & 07777, 0640u);
     }},
};

class CopyFidelity : public FilingTest, public ::testing::WithParamInterface<Fidelity> {};

TEST_P(CopyFidelity, TheCopyKeepsIt) {
  const auto& row = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Table, CopyFidelity, ::testing::ValuesIn(rows));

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
