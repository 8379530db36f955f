#include "filing/filing.h"
#include "platform/posix/staging_journal.h"
#include "platform/posix/tree_copy.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/tree_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace tallowmere::testing {
namespace {

constexpr const char* first = ".tallowmere-0F1C0A52-3B7E-4C2D-9A10-5E8B7D4C2F31";
constexpr const char* second = ".tallowmere-6F1C0A52-3B7E-4C2D-9A10-5E8B7D4C2F31";

StagingRecord recordOf(const std::string& path) {
  struct statx x {};
  EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &x), 0);
  StagingRecord record{path, makedev(x.stx_dev_major, x.stx_dev_minor), x.stx_ino, {}};
  if (x.stx_mask & STATX_BTIME) record.birth = {x.stx_btime.tv_sec, x.stx_btime.tv_nsec};
  return record;
}

class Leftovers : public FilingTest {
protected:
  void SetUp() override {
    makeFolders(dest());
    makeFolders(tmp / "from/Project/Sub");
    writeFile(tmp / "from/Project/Sub/inside.txt", "inside");
  }
  // The folder that the cases stage in: root/Dest, or the one of a case of a table.
  std::string dest() const { return tmp / base + "/Dest"; }
  std::string base = "root";

  // A staging folder made as a copy makes it, with a partial copy inside: held while the pin
  // lives, left over once it is gone. Its payload holds a read-only folder.
  PinnedFolder stage(const std::string& name) {
    const PinnedFolder in = posix.pin(dest());
    PinnedFolder held = posix.makeStaging(in, name);
    makeFolders(dest() + "/" + name + "/payload/Locked/Deeper");
    writeFile(dest() + "/" + name + "/payload/Locked/Deeper/part.bin", "part");
    ::chmod((dest() + "/" + name + "/payload/Locked/Deeper").c_str(), 0555);
    ::chmod((dest() + "/" + name + "/payload/Locked").c_str(), 0500);
    return held;
  }
  void leave(const std::string& name) { stage(name); }

  // Both cleanups and a copy into the folder, which cleans it before it stages.
  void cleanEveryWay() {
    posix.removeLeftovers();
    posix.removeLeftovers(posix.pin(dest()));
    Filing::transfer(fs, folder("from/Project"), folder(base + "/Dest"), folder(base), false);
    std::filesystem::remove_all(dest() + "/Project");
  }
};

TEST_F(Leftovers, WhatAKilledCopyLeftGoesEvenWithReadOnlyFoldersInside) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways{
      {"at launch", [this] { posix.removeLeftovers(); }},
      {"in its folder", [this] { posix.removeLeftovers(posix.pin(dest())); }},
      {"before a copy into its folder",
       [this] {
         ASSERT_EQ(outcome([&] {
                     Filing::transfer(fs, folder("from/Project"), folder("root/Dest"),
                                      folder("root"), false);
                   }),
                   "no error");
         std::filesystem::remove_all(dest() + "/Project");
       }},
  };
  for (const auto& [way, clean] : ways) {
    SCOPED_TRACE(way);
    leave(first);
    ASSERT_EQ(entryNames(dest()), std::vector<std::string>{first});
    clean();
    EXPECT_EQ(entryNames(dest()), std::vector<std::string>{});
    EXPECT_EQ(readJournal(state.journal()), std::vector<StagingRecord>{}) << "its record went too";
  }
}

TEST_F(Leftovers, ALookAlikeIsNeverRemoved) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases{
      {"the right name, never recorded",
       [this] { makeFolders(dest() + "/" + first + "/payload"); }},
      {"recorded, and another folder put in its place",
       [this] {
         leave(first);
         makeFolders(dest() + "/other/payload");
         std::filesystem::rename(dest() + "/" + first, tmp / base + "/moved");
         std::filesystem::rename(dest() + "/other", dest() + "/" + first);
       }},
      {"recorded, and a link to it put in its place",
       [this] {
         leave(first);
         std::filesystem::rename(dest() + "/" + first, tmp / base + "/moved");
         makeLink(tmp / base + "/moved", dest() + "/" + first);
       }},
      {"recorded as it is, but with another name than a staging folder's",
       [this] {
         makeFolders(dest() + "/Projects/payload");
         updateJournal(state.journal(), [&](std::vector<StagingRecord>& records) {
           records.push_back(recordOf(dest() + "/Projects"));
         });
       }},
      {"a staging name in lower case",
       [this] {
         const std::string lower = ".tallowmere-0f1c0a52-3b7e-4c2d-9a10-5e8b7d4c2f31";
         makeFolders(dest() + "/" + lower + "/payload");
         updateJournal(state.journal(), [&](std::vector<StagingRecord>& records) {
           records.push_back(recordOf(dest() + "/" + lower));
         });
       }},
  };
  int index = 0;
  for (const auto& [what, build] : cases) {
    SCOPED_TRACE(what);
    base = "case" + std::to_string(index++);
    makeFolders(dest());
    build();
    const TreeImage before = imageOf(tmp / base);
    cleanEveryWay();
    EXPECT_EQ(imageOf(tmp / base), before) << differences(before, imageOf(tmp / base));
  }
}

TEST_F(Leftovers, AFolderARunningCopyHoldsStays) {
  {
    const PinnedFolder held = stage(first);
    cleanEveryWay();
    EXPECT_EQ(entryNames(dest()), std::vector<std::string>{first});
  }
  posix.removeLeftovers();
  EXPECT_EQ(entryNames(dest()), std::vector<std::string>{});
}

TEST_F(Leftovers, AFolderAnotherProcessHoldsStaysUntilThatProcessIsGone) {
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(finish[1]);
    PosixFileSystem own{posix.home()};
    const PinnedFolder in = own.pin(dest());
    const PinnedFolder held = own.makeStaging(in, second);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    // Holds the folder until the parent lets go; then ends without any cleanup, as if killed.
    while (::read(finish[0], &byte, 1) < 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(finish[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  cleanEveryWay();
  EXPECT_EQ(entryNames(dest()), std::vector<std::string>{second});
  ::close(finish[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
  posix.removeLeftovers();
  EXPECT_EQ(entryNames(dest()), std::vector<std::string>{});
}

TEST_F(Leftovers, ACancelledCopyRemovesWhatItStaged) {
  posix.cancelCopies();
  EXPECT_EQ(outcome([&] {
              Filing::transfer(fs, folder("from/Project"), folder("root/Dest"), folder("root"),
                               false);
            }),
            errnoText(ECANCELED));
  resumeCopies();
  expectNoStaging(dest());
  EXPECT_EQ(entryNames(dest()), std::vector<std::string>{});
  EXPECT_EQ(readJournal(state.journal()), std::vector<StagingRecord>{});
}

} // namespace
} // namespace tallowmere::testing
