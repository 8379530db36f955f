#include "tests/support/filing_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

namespace tallowmere::testing {
namespace {

class TreeCopy : public FilingTest {
protected:
  static struct stat statOf(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
    return s;
  }
};

TEST_F(TreeCopy, KeepsPermissionsTimesAttributesAndLinks) {
  makeFolders(tmp / "src/locked");
  writeFile(tmp / "src/locked/inside.txt", "inside");
  writeFile(tmp / "src/run.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((tmp / "src/run.sh").c_str(), 0751), 0);
  const bool attributes =
      ::setxattr((tmp / "src/run.sh").c_str(), "user.tallowmere", "tag", 3, 0) == 0;
  makeLink("run.sh", tmp / "src/relative link");
  makeLink("/nowhere/at/all", tmp / "src/dangling");
  const struct timespec old[2] = {{1000000000, 5}, {1100000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "src/run.sh").c_str(), old, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / "src/locked").c_str(), old, 0), 0);
  ASSERT_EQ(::chmod((tmp / "src/locked").c_str(), 0555), 0);

  posix.copy(tmp / "src", posix.pin(tmp.path()), "dst");

  const auto file = statOf(tmp / "dst/run.sh");
  EXPECT_EQ(file.st_mode & 07777, 0751u);
  EXPECT_EQ(file.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(file.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(file.st_atim.tv_sec, 1000000000);
  const auto locked = statOf(tmp / "dst/locked");
  EXPECT_EQ(locked.st_mode & 07777, 0555u);
  EXPECT_EQ(locked.st_mtim.tv_sec, 1100000000); // set after its contents were written
  EXPECT_EQ(readFile(tmp / "dst/locked/inside.txt"), "inside");
  if (attributes) {
    char value[8] = {};
    EXPECT_EQ(::getxattr((tmp / "dst/run.sh").c_str(), "user.tallowmere", value, sizeof value), 3);
    EXPECT_STREQ(value, "tag");
  }
  EXPECT_EQ(std::filesystem::read_symlink(tmp / "dst/relative link"), "run.sh");
  EXPECT_EQ(std::filesystem::read_symlink(tmp / "dst/dangling"), "/nowhere/at/all");
  EXPECT_NE(statOf(tmp / "dst/run.sh").st_ino, statOf(tmp / "src/run.sh").st_ino);

  // The staging removal takes even the read-only folders of a copy.
  posix.remove(posix.pin(tmp.path()), "dst");
  EXPECT_FALSE(std::filesystem::exists(tmp / "dst"));
}

TEST_F(TreeCopy, KeepsHolesAndRefusesAnExistingTarget) {
  const std::string sparse = tmp / "sparse.bin";
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
    ASSERT_EQ(::pwrite(fd, "tail", 4, 64 << 20), 4);
    ::close(fd);
  }
  posix.copy(sparse, posix.pin(tmp.path()), "copy.bin");
  const auto source = statOf(sparse);
  const auto copy = statOf(tmp / "copy.bin");
  EXPECT_EQ(copy.st_size, source.st_size);
  EXPECT_LE(copy.st_blocks, source.st_blocks);
  const auto text = readFile(tmp / "copy.bin");
  EXPECT_EQ(text.substr(0, 4), "head");
  EXPECT_EQ(text.substr(64 << 20), "tail");

  writeFile(tmp / "taken");
  EXPECT_EQ(outcome([&] { posix.copy(sparse, posix.pin(tmp.path()), "taken"); }), errnoText(EEXIST));
}

} // namespace
} // namespace tallowmere::testing
