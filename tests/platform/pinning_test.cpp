#include "platform/posix/folder_pinning.h"
#include "tests/support/filing_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace tallowmere::testing {
namespace {

class Pinning : public FilingTest {
protected:
  void SetUp() override {
    makeFolders(tmp / "real/inner");
    makeLink(tmp / "real", tmp / "link");
    writeFile(tmp / "real/file");
  }
};

TEST_F(Pinning, BothWaysRefuseEveryLinkOnTheWay) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {tmp / "real/inner", "no error"},       {tmp / "link/inner", errnoText(ELOOP)},
      {tmp / "link", errnoText(ELOOP)},       {tmp / "real/file", errnoText(ENOTDIR)},
      {tmp / "real/gone", errnoText(ENOENT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(outcome([&] { pinFolder(c.path); }), c.expected) << c.path;
    EXPECT_EQ(outcome([&] { pinFolderByWalk(c.path); }), c.expected) << "walk: " << c.path;
  }
}

TEST_F(Pinning, APinnedFolderIsReachedAfterItsPathWasSwapped) {
  const auto pinned = posix.pin(tmp / "real");
  std::filesystem::rename(tmp / "real", tmp / "moved");
  makeFolders(tmp / "real");
  posix.makeFolder(pinned, "made", 0700);
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "moved/made"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "real/made"));
  struct stat made {};
  ASSERT_EQ(::stat((tmp / "moved/made").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0700u);
}

TEST_F(Pinning, TheLinkWayMovesAFileWithoutEverReplacing) {
  const FileDescriptor folder(::open(tmp.path().c_str(), O_PATH | O_DIRECTORY));
  writeFile(tmp / "a", "a");
  writeFile(tmp / "taken", "taken");
  EXPECT_EQ(outcome([&] { renameByLink(folder.get(), "a", folder.get(), "taken"); }),
            errnoText(EEXIST));
  EXPECT_EQ(readFile(tmp / "taken"), "taken");
  EXPECT_EQ(readFile(tmp / "a"), "a");
  const auto before = posix.status(tmp / "a");
  renameByLink(folder.get(), "a", folder.get(), "b");
  EXPECT_FALSE(std::filesystem::exists(tmp / "a"));
  EXPECT_EQ(posix.status(tmp / "b").node, before.node);
  EXPECT_EQ(outcome([&] { renameByLink(folder.get(), "real", folder.get(), "other"); }),
            errnoText(EINVAL));
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "real"));
}

} // namespace
} // namespace tallowmere::testing
