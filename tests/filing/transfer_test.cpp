#include "filing/filing.h"
#include "filing/receipt_access.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/small_volume.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace tallowmere::testing {
namespace {

using detail::ReceiptAccess;

class Transfer : public FilingTest {
protected:
  void SetUp() override {
    makeFolders(tmp / "root/Dest");
    makeFolders(tmp / "from/Project/Notes");
    writeFile(tmp / "from/Project/Notes/a.txt", "alpha");
    writeFile(tmp / "from/Project/.hidden-file", "h");
    writeFile(tmp / "from/report.txt", "report");
  }
  Filing::Result drop(const Url& item, bool move, const std::string& dest = "root/Dest") {
    return Filing::transfer(fs, item, folder(dest), folder("root"), move);
  }
  std::string dropOutcome(const Url& item, bool move, const std::string& dest = "root/Dest") {
    return outcome([&] { drop(item, move, dest); });
  }
  // Dropped through a file system whose home folder the test chose.
  std::string dropOutcome(FileSystem& homed, const Url& item, bool move) {
    return outcome(
        [&] { Filing::transfer(homed, item, folder("root/Dest"), folder("root"), move); });
  }
  static ino_t node(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
    return s.st_ino;
  }
};

TEST_F(Transfer, MovesAFileKeepingItsIdentity) {
  const auto before = node(tmp / "from/report.txt");
  const auto result = drop(file("from/report.txt"), true);
  EXPECT_EQ(result.output.path(), tmp / "root/Dest/report.txt");
  EXPECT_FALSE(std::filesystem::exists(tmp / "from/report.txt"));
  EXPECT_EQ(node(tmp / "root/Dest/report.txt"), before);
  ASSERT_TRUE(result.receipt);
  EXPECT_TRUE(result.receipt->moved());
  EXPECT_EQ(result.receipt->source(), file("from/report.txt"));
  EXPECT_EQ(result.receipt->output(), result.output);
  EXPECT_TRUE(ReceiptAccess::children(*result.receipt).empty());
  EXPECT_EQ(ReceiptAccess::version(*result.receipt), DropReceipt::Version(posix, result.output));
  EXPECT_EQ(fs.count(Call::copy), 0u);
}

TEST_F(Transfer, CopiesAFolderThroughAStagingFolder) {
  std::string staging;
  fs.before(Call::copy, "/payload", [&](Call, const std::string& path) {
    staging = std::filesystem::path(path).parent_path().string();
    struct stat s {};
    ASSERT_EQ(::stat(staging.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 0700u);
  });
  const auto result = drop(folder("from/Project"), false);
  EXPECT_EQ(result.output.path(), tmp / "root/Dest/Project");
  EXPECT_TRUE(result.output.hasDirectoryPath());
  EXPECT_EQ(readFile(tmp / "root/Dest/Project/Notes/a.txt"), "alpha");
  EXPECT_EQ(readFile(tmp / "from/Project/Notes/a.txt"), "alpha");
  EXPECT_TRUE(std::filesystem::path(staging).filename().string().starts_with(".tallowmere-"));
  const auto uuid = std::filesystem::path(staging).filename().string().substr(12);
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_EQ(uuid.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << uuid;
  expectNoStaging(tmp / "root/Dest");
  ASSERT_TRUE(result.receipt);
  EXPECT_FALSE(result.receipt->moved());
  const auto& children = ReceiptAccess::children(*result.receipt);
  EXPECT_EQ(children.size(), 3u);
  EXPECT_TRUE(children.contains("/Notes/a.txt"));
  EXPECT_TRUE(children.contains("/.hidden-file"));
}

TEST_F(Transfer, RefusesBeforeTouchingAnything) {
  makeFolders(tmp / "root/Dest/Project");
  writeFile(tmp / "root/Dest/report.txt");
  makeLink(tmp / "from/report.txt", tmp / "from/link");
  ::mkfifo((tmp / "from/pipe").c_str(), 0600);
  const auto web = *Url::parse("https://example.com/x");
  const struct {
    Url item;
    bool move;
    std::string dest;
    std::string expected;
  } cases[] = {
      {web, true, "root/Dest", "Drop a file or folder from the file manager."},
      {file("from/link"), true, "root/Dest",
       "Choose a file or ordinary folder. Volumes, links and special files are excluded."},
      {file("from/pipe"), false, "root/Dest",
       "Choose a file or ordinary folder. Volumes, links and special files are excluded."},
      {file("from/missing"), true, "root/Dest", errnoText(ENOENT)},
      {file("from/report.txt"), false, "from", "The destination changed. Choose the folder again."},
      {folder("from/Project"), false, "root/Dest",
       "\u201CProject\u201D already exists in Dest. Nothing was replaced."},
      {file("from/report.txt"), false, "root/Dest",
       "\u201Creport.txt\u201D already exists in Dest. Nothing was replaced."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.path());
    EXPECT_EQ(dropOutcome(c.item, c.move, c.dest), c.expected) << c.item.path();
  }
  EXPECT_EQ(fs.count(Call::makeFolder), 0u);
  EXPECT_EQ(fs.count(Call::renameExclusive), 0u);
}

TEST_F(Transfer, RefusesAVolume) {
  // The root of the file system is a mount root wherever these tests run.
  EXPECT_EQ(outcome([&] {
              Filing::transfer(fs, Url::file("/", true), folder("root/Dest"), root(), false);
            }),
            "Choose a file or ordinary folder. Volumes, links and special files are excluded.");
}

TEST_F(Transfer, RefusesAFolderIntoItselfOrItsHome) {
  const Url project = folder("root/Project");
  makeFolders(tmp / "root/Project/Deep/Deeper");
  for (const auto* dest : {"root/Project", "root/Project/Deep/Deeper"}) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(outcome([&] { Filing::transfer(fs, project, folder(dest), root(), true); }),
              "A folder can\u2019t go inside itself or one of its subfolders.")
        << dest;
  }
  PosixFileSystem homed(tmp / "from/Project");
  EXPECT_EQ(dropOutcome(homed, folder("from/Project"), false),
            "Choose a folder inside your home folder.");
  EXPECT_EQ(dropOutcome(homed, folder("from/Project/Notes"), false), "no error");
}

TEST_F(Transfer, AFileMayTargetItsOwnFolderAndMeetsTheCollision) {
  EXPECT_EQ(outcome([&] {
              Filing::transfer(fs, file("from/report.txt"), folder("from"), folder("from"), true);
            }),
            "\u201Creport.txt\u201D already exists in from. Nothing was replaced.");
}

TEST_F(Transfer, ADanglingLinkAtTheTargetIsNeverReplaced) {
  makeLink(tmp / "nowhere", tmp / "root/Dest/report.txt");
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    EXPECT_EQ(dropOutcome(file("from/report.txt"), move), "An item with that name already exists.");
    expectNoStaging(tmp / "root/Dest");
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "root/Dest/report.txt"));
    EXPECT_EQ(readFile(tmp / "from/report.txt"), "report");
  }
}

TEST_F(Transfer, ANameTakenJustBeforeTheRenameIsKept) {
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    fs.before(Call::renameExclusive, "/root/Dest/report.txt",
              [&](Call, const std::string& path) { writeFile(path, "theirs"); });
    EXPECT_EQ(dropOutcome(file("from/report.txt"), move), "An item with that name already exists.");
    EXPECT_EQ(readFile(tmp / "root/Dest/report.txt"), "theirs");
    EXPECT_EQ(readFile(tmp / "from/report.txt"), "report");
    expectNoStaging(tmp / "root/Dest");
    std::filesystem::remove(tmp / "root/Dest/report.txt");
  }
}

TEST_F(Transfer, AnItemSwappedAfterItsIdentityWasReadIsNotTaken) {
  // A move: the item is replaced by another file of the same name once its version was read.
  fs.before(Call::exists, "/root/Dest/report.txt", [&](Call, const std::string&) {
    std::filesystem::remove(tmp / "from/report.txt");
    writeFile(tmp / "from/report.txt", "impostor");
  });
  EXPECT_EQ(dropOutcome(file("from/report.txt"), true),
            "The item changed during the drop. Try again.");
  EXPECT_EQ(readFile(tmp / "from/report.txt"), "impostor");
  EXPECT_FALSE(std::filesystem::exists(tmp / "root/Dest/report.txt"));

  // A copy: the staged payload is replaced after its identity was read, before the rename
  // reads it again.
  int payloadReads = 0;
  fs.always([&](Call call, const std::string& path) {
    if (call != Call::status || !path.ends_with("/payload") || ++payloadReads != 2) return;
    for (const auto& name : entryNames(tmp / "root/Dest")) {
      if (!name.starts_with(".tallowmere-")) continue;
      const std::string payload = tmp / "root/Dest/" + name + "/payload";
      std::filesystem::remove(payload);
      writeFile(payload, "impostor");
    }
  });
  EXPECT_EQ(dropOutcome(file("from/report.txt"), false),
            "The item changed during the drop. Try again.");
  expectNoStaging(tmp / "root/Dest");
  EXPECT_FALSE(std::filesystem::exists(tmp / "root/Dest/report.txt"));
}

TEST_F(Transfer, ADestinationReplacedAfterStagingLeavesNothing) {
  // The second check finds a link where the folder was.
  bool swapped = false;
  fs.always([&](Call call, const std::string& path) {
    if (swapped || call != Call::status || !path.ends_with("/payload")) return;
    swapped = true;
    std::filesystem::rename(tmp / "root/Dest", tmp / "root/Moved");
    makeLink(tmp / "root/Moved", tmp / "root/Dest");
  });
  EXPECT_EQ(dropOutcome(file("from/report.txt"), false),
            "The destination changed. Choose the folder again.");
  expectNoStaging(tmp / "root/Moved");
  EXPECT_TRUE(entryNames(tmp / "root/Moved").empty());
  EXPECT_EQ(readFile(tmp / "from/report.txt"), "report");
}

TEST_F(Transfer, PlatformFailuresPassThroughAndStagingGoes) {
  const struct {
    Call call;
    std::string suffix;
    int error;
  } cases[] = {
      {Call::makeFolder, "", EACCES},
      {Call::copy, "/payload", ENOSPC},
      {Call::copyList, "/payload", EIO},
      {Call::copyList, "/payload/Notes", EACCES},
      {Call::copyStatus, "/payload/Notes", EIO},
      {Call::copyCreate, "/payload/Notes/a.txt", ENOSPC},
      {Call::copyWrite, "/payload/.hidden-file", EIO},
      {Call::copyAttributes, "/payload/Notes/a.txt", EIO},
      {Call::copyPermissions, "/payload/Notes", EPERM},
      {Call::copyTimes, "/payload", EPERM},
      {Call::renameExclusive, "/Project", EINVAL}, // no RENAME_NOREPLACE: never a plain rename
      {Call::renameExclusive, "/Project", EPERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.suffix << ": " << errnoText(c.error));
    fs.fail(c.call, c.suffix, c.error);
    EXPECT_EQ(dropOutcome(folder("from/Project"), false), errnoText(c.error));
    expectNoStaging(tmp / "root/Dest");
    EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
    EXPECT_EQ(readFile(tmp / "from/Project/Notes/a.txt"), "alpha");
  }
}

TEST_F(Transfer, UnknownRenameErrorsBecomeIoErrors) {
  fs.before(Call::renameExclusive, "", [](Call, const std::string&) {
    throw std::system_error(9999, std::generic_category());
  });
  EXPECT_EQ(dropOutcome(file("from/report.txt"), true), errnoText(EIO));
}

TEST_F(Transfer, AResultThatCannotBeVerifiedHasNoReceipt) {
  fs.before(Call::renameExclusive, "/report.txt", [&](Call, const std::string& path) {
    // Fail the version read that follows the rename.
    fs.fail(Call::status, path.substr(path.rfind('/')), EIO);
  });
  const auto result = drop(file("from/report.txt"), true);
  EXPECT_EQ(result.output.path(), tmp / "root/Dest/report.txt");
  EXPECT_FALSE(result.receipt);
  EXPECT_TRUE(std::filesystem::exists(tmp / "root/Dest/report.txt"));
}

TEST_F(Transfer, NamesOutsideAsciiAreUsedUnchanged) {
  const std::string name = "R\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 2026.txt";
  writeFile(tmp / "from/" + name, "cv");
  EXPECT_EQ(drop(file("from/" + name), true).output.lastPathComponent(), name);
  writeFile(tmp / "from/" + name, "cv again");
  EXPECT_EQ(dropOutcome(file("from/" + name), false),
            "\u201C" + name + "\u201D already exists in Dest. Nothing was replaced.");
}

constexpr const char* changed = "The destination changed. Choose the folder again.";

unsigned modeOf(const std::string& path) {
  struct stat s {};
  EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
  return s.st_mode & 07777;
}

// As on a disc image or a module cache: a folder that its owner may not change.
TEST_F(Transfer, AReadOnlyFolderIsCopiedAndGetsItsPermissionsOnceInPlace) {
  ASSERT_EQ(::chmod((tmp / "from/Project").c_str(), 0555), 0);
  fs.before(Call::renameExclusive, "/root/Dest/Project", [&](Call, const std::string&) {
    for (const auto& name : entryNames(tmp / "root/Dest")) {
      SCOPED_TRACE(name);
      if (!name.starts_with(".tallowmere-")) continue;
      EXPECT_EQ(modeOf(tmp / "root/Dest/" + name + "/payload") & S_IWUSR, S_IWUSR)
          << "a folder is moved out of the staging folder only while its owner may write it";
    }
  });
  const auto result = drop(folder("from/Project"), false);
  EXPECT_EQ(modeOf(tmp / "root/Dest/Project"), 0555u);
  EXPECT_EQ(readFile(tmp / "root/Dest/Project/Notes/a.txt"), "alpha");
  expectNoStaging(tmp / "root/Dest");
  ASSERT_TRUE(result.receipt);
  EXPECT_EQ(ReceiptAccess::version(*result.receipt), DropReceipt::Version(posix, result.output));
  std::vector<Url> trashed;
  EXPECT_EQ(result.receipt->undo(fs, [&](const Url& at) { trashed.push_back(at); }), std::nullopt)
      << "an unchanged copy goes";
  EXPECT_EQ(trashed.size(), 1u);
}

TEST_F(Transfer, ACopyThatCannotGetItsPermissionsIsTakenBack) {
  ASSERT_EQ(::chmod((tmp / "from/Project").c_str(), 0555), 0);
  fs.fail(Call::setPermissions, "/root/Dest/Project", EIO);
  EXPECT_EQ(dropOutcome(folder("from/Project"), false), errnoText(EIO));
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty()) << "no copy, and no staging folder";
  EXPECT_EQ(fs.count(Call::setPermissions), 1u);
}

TEST_F(Transfer, AReadOnlyFolderThatCannotMoveSaysWhy) {
  ASSERT_EQ(::chmod((tmp / "from/Project").c_str(), 0555), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(dropOutcome(folder("from/Project"), true),
              "\u201CProject\u201D is read-only, so it can\u2019t be moved to another folder. "
              "Choose Copy instead.");
  } else {
    // The administrator may change any folder: a refusal of the rename is not about that.
    fs.fail(Call::renameExclusive, "/root/Dest/Project", EACCES);
    EXPECT_EQ(dropOutcome(folder("from/Project"), true), errnoText(EACCES));
  }
  EXPECT_EQ(readFile(tmp / "from/Project/Notes/a.txt"), "alpha");
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
  // Any other refusal keeps the platform's word.
  ASSERT_EQ(::chmod((tmp / "from/Project").c_str(), 0755), 0);
  for (const auto* item : {"from/Project", "from/report.txt"}) {
    SCOPED_TRACE(item);
    fs.fail(Call::renameExclusive, "", EACCES);
    EXPECT_EQ(dropOutcome(Url::file(tmp / item, std::string(item) == "from/Project"), true),
              errnoText(EACCES))
        << item;
  }
}

// Unmounts what a test bound, whatever the test's outcome.
struct Bound {
  std::string at;
  bool mounted = false;
  ~Bound() {
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
  }
};

TEST_F(Transfer, AFolderIsNeverCopiedIntoABindMountOfItsOwnSubfolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bind mount needs the administrator";
  makeFolders(tmp / "root/Bound/Deeper");
  Bound bound{tmp / "root/Bound"};
  if (::mount((tmp / "from/Project/Notes").c_str(), bound.at.c_str(), nullptr, MS_BIND, nullptr) !=
      0)
    GTEST_SKIP() << "cannot bind a folder here: " << std::strerror(errno);
  bound.mounted = true;
  for (const auto* dest : {"root/Bound", "root/Bound/Deeper"}) {
    SCOPED_TRACE(dest);
    if (std::string(dest) == "root/Bound/Deeper") makeFolders(tmp / "from/Project/Notes/Deeper");
    EXPECT_EQ(dropOutcome(folder("from/Project"), false, dest),
              "A folder can\u2019t go inside itself or one of its subfolders.")
        << dest;
    expectNoStaging(tmp / dest);
  }
  EXPECT_EQ(entryNames(tmp / "from/Project/Notes"), (std::vector<std::string>{"Deeper", "a.txt"}));
  EXPECT_TRUE(entryNames(tmp / "from/Project/Notes/Deeper").empty());
}

TEST_F(Transfer, AHomeFolderNamedThroughALinkIsStillTheHomeFolder) {
  makeLink(tmp / "from/Project", tmp / "home");
  PosixFileSystem homed(tmp / "home");
  for (const bool move : {true, false}) {
    SCOPED_TRACE(move ? "move" : "copy");
    EXPECT_EQ(dropOutcome(homed, folder("from/Project"), move),
              "Choose a folder inside your home folder.");
  }
  EXPECT_EQ(readFile(tmp / "from/Project/Notes/a.txt"), "alpha");
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
}

TEST_F(Transfer, ADestinationRenamedOrRemovedHasChanged) {
  for (const bool move : {true, false}) {
    SCOPED_TRACE(move ? "move" : "copy");
    std::filesystem::rename(tmp / "root/Dest", tmp / "root/Renamed");
    EXPECT_EQ(dropOutcome(file("from/report.txt"), move), changed) << "renamed";
    std::filesystem::rename(tmp / "root/Renamed", tmp / "root/Dest");

    // Removed after it was pinned: before the staging folder is made, or before the rename.
    const Call moment = move ? Call::renameExclusive : Call::makeFolder;
    fs.before(moment, "", [&](Call, const std::string&) {
      ASSERT_EQ(::rmdir((tmp / "root/Dest").c_str()), 0);
    });
    EXPECT_EQ(dropOutcome(file("from/report.txt"), move), changed) << "removed";
    EXPECT_EQ(readFile(tmp / "from/report.txt"), "report");
    makeFolders(tmp / "root/Dest");
  }
  // The item gone instead stays the item's own failure.
  fs.before(Call::renameExclusive, "", [&](Call, const std::string&) {
    std::filesystem::rename(tmp / "from/report.txt", tmp / "from/elsewhere.txt");
  });
  EXPECT_EQ(dropOutcome(file("from/report.txt"), true), "The item is missing or inaccessible.");
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
}

// A second file system beside the build folder, when the machine has one.
std::string otherVolume(const std::string& here) {
  struct stat mine {};
  struct stat shm {};
  if (::stat(here.c_str(), &mine) != 0 || ::stat("/dev/shm", &shm) != 0) return "";
  if (mine.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0) return "";
  return "/dev/shm";
}

TEST_F(Transfer, AMoveBetweenVolumesIsRefusedAndChangesNothing) {
  const std::string other = otherVolume(tmp.path());
  if (other.empty()) GTEST_SKIP() << "no second file system (/dev/shm) beside " << tmp.path();
  TemporaryFolder away(other);
  makeFolders(away / "Project/Sub");
  writeFile(away / "Project/Sub/x.txt", "x");
  const Url item = Url::file(away / "Project", true);
  EXPECT_EQ(outcome([&] { Filing::transfer(fs, item, folder("root/Dest"), root(), true); }),
            "Moves are limited to one volume. Choose Copy instead.");
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
  EXPECT_EQ(readFile(away / "Project/Sub/x.txt"), "x");
  EXPECT_EQ(entryNames(away.path()), std::vector<std::string>{"Project"});
  // A copy between the same two volumes is fine.
  const auto copied = Filing::transfer(fs, item, folder("root/Dest"), root(), false);
  EXPECT_EQ(readFile(tmp / "root/Dest/Project/Sub/x.txt"), "x");
  EXPECT_TRUE(copied.receipt);
}

TEST_F(Transfer, RunningOutOfSpaceHalfWayLeavesNothing) {
  SmallVolume volume(tmp / "small", 256);
  if (!volume.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs the administrator";
  makeFolders(tmp / "small/Dest");
  makeFolders(tmp / "big");
  for (int i = 0; i < 16; ++i)
    writeFile(tmp / "big/part" + std::to_string(i), std::string(64 * 1024, 'z'));
  const auto item = folder("big");
  EXPECT_EQ(
      outcome([&] { Filing::transfer(fs, item, folder("small/Dest"), folder("small"), false); }),
      errnoText(ENOSPC));
  expectNoStaging(tmp / "small/Dest");
  EXPECT_TRUE(entryNames(tmp / "small/Dest").empty());
  EXPECT_EQ(entryNames(tmp / "big").size(), 16u);
  EXPECT_EQ(readFile(tmp / "big/part15"), std::string(64 * 1024, 'z'));
}

} // namespace
} // namespace tallowmere::testing
