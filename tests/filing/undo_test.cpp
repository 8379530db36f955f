#include "filing/filing.h"
#include "filing/receipt_access.h"
#include "platform/posix/file_descriptor.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/scoped_environment.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tallowmere::testing {
namespace {

class Undo : public FilingTest {
protected:
  void SetUp() override {
    makeFolders(tmp / "root/Dest");
    makeFolders(tmp / "from/Project/Notes");
    writeFile(tmp / "from/Project/Notes/a.txt", "alpha");
    writeFile(tmp / "from/report.txt", "report");
  }
  DropReceipt drop(const Url& item, bool move) {
    auto result = Filing::transfer(fs, item, folder("root/Dest"), folder("root"), move);
    EXPECT_TRUE(result.receipt);
    return *result.receipt;
  }
  // A Trash that only records what it was given.
  DropReceipt::TrashAction recordingTrash() {
    return [this](const Url& location) { trashed.push_back(location); };
  }
  std::string undoOutcome(const DropReceipt& receipt) {
    return outcome([&] { receipt.undo(fs, recordingTrash()); });
  }
  std::vector<Url> trashed;
};

TEST_F(Undo, MovesAMovedItemBack) {
  const auto receipt = drop(file("from/report.txt"), true);
  writeFile(tmp / "root/Dest/report.txt", "edited after the drop");
  const auto back = receipt.undo(fs, recordingTrash());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path(), tmp / "from/report.txt");
  EXPECT_EQ(readFile(tmp / "from/report.txt"), "edited after the drop");
  EXPECT_FALSE(std::filesystem::exists(tmp / "root/Dest/report.txt"));
  EXPECT_TRUE(trashed.empty());
}

TEST_F(Undo, TrashesAnUntouchedCopy) {
  const auto fileReceipt = drop(file("from/report.txt"), false);
  EXPECT_EQ(fileReceipt.undo(fs, recordingTrash()), std::nullopt);
  makeFolders(tmp / "from/Empty");
  const auto emptyReceipt = drop(folder("from/Empty"), false);
  const auto folderReceipt = drop(folder("from/Project"), false);
  EXPECT_EQ(emptyReceipt.undo(fs, recordingTrash()), std::nullopt);
  EXPECT_EQ(folderReceipt.undo(fs, recordingTrash()), std::nullopt);
  ASSERT_EQ(trashed.size(), 3u);
  EXPECT_EQ(trashed[0].path(), tmp / "root/Dest/report.txt");
  EXPECT_EQ(trashed[1].path(), tmp / "root/Dest/Empty");
  EXPECT_EQ(trashed[2].path(), tmp / "root/Dest/Project");
}

TEST_F(Undo, RefusesAMoveBackThatIsNoLongerSafe) {
  constexpr const char* missing = "The item is missing or inaccessible.";
  {
    const auto receipt = drop(file("from/report.txt"), true);
    std::filesystem::rename(tmp / "root/Dest/report.txt", tmp / "root/Dest/renamed.txt");
    EXPECT_EQ(undoOutcome(receipt), missing);
    std::filesystem::remove(tmp / "root/Dest/renamed.txt");
  }
  writeFile(tmp / "from/report.txt", "report");
  {
    const auto receipt = drop(file("from/report.txt"), true);
    writeFile(tmp / "from/report.txt", "a new one");
    EXPECT_EQ(undoOutcome(receipt),
              "\u201Creport.txt\u201D already exists in from. Nothing was replaced.");
    EXPECT_EQ(readFile(tmp / "from/report.txt"), "a new one");
    EXPECT_TRUE(std::filesystem::exists(tmp / "root/Dest/report.txt"));
    std::filesystem::remove(tmp / "from/report.txt");
    std::filesystem::remove(tmp / "root/Dest/report.txt");
    EXPECT_EQ(undoOutcome(receipt), missing);
  }
}

TEST_F(Undo, RefusesAMoveBackIntoAFolderNowReachedThroughALink) {
  const auto receipt = drop(folder("from/Project"), true);
  std::filesystem::rename(tmp / "from", tmp / "from-real");
  makeLink(tmp / "from-real", tmp / "from");
  EXPECT_EQ(undoOutcome(receipt), "The destination changed. Choose the folder again.");
  EXPECT_TRUE(std::filesystem::exists(tmp / "root/Dest/Project/Notes/a.txt"));
}

TEST_F(Undo, RefusesWhenTheItemWasReplaced) {
  for (const bool move : {true, false}) {
    SCOPED_TRACE(move ? "move" : "copy");
    const auto receipt = drop(file("from/report.txt"), move);
    std::filesystem::remove(tmp / "root/Dest/report.txt");
    writeFile(tmp / "root/Dest/report.txt", "another");
    EXPECT_EQ(undoOutcome(receipt), "The dropped item was replaced. Undo was cancelled.");
    EXPECT_EQ(readFile(tmp / "root/Dest/report.txt"), "another");
    std::filesystem::remove(tmp / "root/Dest/report.txt");
    writeFile(tmp / "from/report.txt", "report");
  }
  EXPECT_TRUE(trashed.empty());
}

TEST_F(Undo, KeepsACopyThatChanged) {
  constexpr const char* changed = "The copy changed after the drop. It has been left in place.";
  const struct {
    const char* what;
    std::function<void(const std::string& copy)> change;
  } changes[] = {
      {"re-permissioned", [](const std::string& copy) { ::chmod(copy.c_str(), 0700); }},
      {"hidden file added deep inside",
       [](const std::string& copy) { writeFile(copy + "/Notes/.DS_Store"); }},
      {"file inside edited",
       [](const std::string& copy) { writeFile(copy + "/Notes/a.txt", "beta"); }},
      {"file inside renamed",
       [](const std::string& copy) {
         std::filesystem::rename(copy + "/Notes/a.txt", copy + "/Notes/b.txt");
       }},
      {"file inside removed",
       [](const std::string& copy) { std::filesystem::remove(copy + "/Notes/a.txt"); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    const auto receipt = drop(folder("from/Project"), false);
    c.change(tmp / "root/Dest/Project");
    EXPECT_EQ(undoOutcome(receipt), changed) << c.what;
    EXPECT_TRUE(std::filesystem::exists(tmp / "root/Dest/Project")) << c.what;
    std::filesystem::remove_all(tmp / "root/Dest/Project");
  }
  const auto receipt = drop(file("from/report.txt"), false);
  ::chmod((tmp / "root/Dest/report.txt").c_str(), 0600);
  EXPECT_EQ(undoOutcome(receipt), changed);
  EXPECT_TRUE(trashed.empty());
}

TEST_F(Undo, ACopiedLinkIsComparedAsItself) {
  makeFolders(tmp / "elsewhere/big");
  makeLink(tmp / "elsewhere", tmp / "from/Project/link");
  const auto receipt = drop(folder("from/Project"), false);
  writeFile(tmp / "elsewhere/big/new-file"); // behind the link: not part of the copy
  EXPECT_EQ(receipt.undo(fs, recordingTrash()), std::nullopt);
  for (const auto& record : fs.log()) {
    SCOPED_TRACE(record.path);
    EXPECT_EQ(record.path.find("elsewhere"), std::string::npos) << record.path;
  }
}

TEST_F(Undo, TrashAndListingFailuresReachTheCaller) {
  const auto receipt = drop(folder("from/Project"), false);
  fs.fail(Call::list, "/Dest/Project/Notes", EACCES);
  EXPECT_EQ(undoOutcome(receipt), errnoText(EACCES));
  const auto refusing = [](const Url&) { throw std::system_error(EXDEV, std::generic_category()); };
  EXPECT_EQ(outcome([&] { receipt.undo(fs, refusing); }), errnoText(EXDEV));
  EXPECT_TRUE(std::filesystem::exists(tmp / "root/Dest/Project/Notes/a.txt"));
}

// Opens the folder `levels` folders named `name` below top, making them where asked.
FileDescriptor descend(const std::string& top, int levels, const std::string& name, bool make) {
  FileDescriptor folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int i = 0; i < levels && folder; ++i) {
    if (make && ::mkdirat(folder.get(), name.c_str(), 0755) != 0) return FileDescriptor();
    folder = FileDescriptor(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY));
  }
  return folder;
}

void writeAt(const FileDescriptor& folder, const char* name, const std::string& text) {
  const FileDescriptor file(::openat(folder.get(), name, O_WRONLY | O_CREAT | O_EXCL, 0644));
  ASSERT_TRUE(file);
  ASSERT_EQ(::write(file.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST_F(Undo, ATreeDeeperThanAPathCanNameIsCopiedComparedAndUndone) {
  const std::string name(200, 'd');
  constexpr int levels = PATH_MAX / 200 + 4;
  makeFolders(tmp / "from/Deep");
  {
    const auto bottom = descend(tmp / "from/Deep", levels, name, true);
    ASSERT_TRUE(bottom);
    writeAt(bottom, "bottom.txt", "far down");
  }
  // Paths this long name nothing; the tree goes by descriptors alone.
  const auto removeCopy = [&] { posix.remove(posix.pin(tmp / "root/Dest"), "Deep"); };
  {
    const auto receipt = drop(folder("from/Deep"), false);
    EXPECT_EQ(detail::ReceiptAccess::children(receipt).size(),
              static_cast<std::size_t>(levels) + 1);
    const auto bottom = descend(tmp / "root/Dest/Deep", levels, name, false);
    ASSERT_TRUE(bottom);
    writeAt(bottom, ".added", "x");
    EXPECT_EQ(undoOutcome(receipt), "The copy changed after the drop. It has been left in place.");
    removeCopy();
  }
  const auto receipt = drop(folder("from/Deep"), false);
  const auto trash = [&](const Url& location) {
    trashed.push_back(location);
    removeCopy();
  };
  EXPECT_EQ(receipt.undo(fs, trash), std::nullopt);
  EXPECT_EQ(trashed.size(), 1u);
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
  posix.remove(posix.pin(tmp / "from"), "Deep");
}

TEST_F(Undo, TheDefaultTrashIsTheFreedesktopTrash) {
  // GIO reads the data folder once per process; each test runs in a process of its own.
  const std::string data = tmp / "data";
  makeFolders(data);
  const ScopedEnvironment dataHome("XDG_DATA_HOME", data);
  const auto receipt = drop(file("from/report.txt"), false);
  EXPECT_EQ(receipt.undo(fs), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(tmp / "root/Dest/report.txt"));
  EXPECT_EQ(readFile(data + "/Trash/files/report.txt"), "report");
  EXPECT_TRUE(std::filesystem::exists(data + "/Trash/info/report.txt.trashinfo"));
  EXPECT_EQ(fs.count(Call::trash), 1u);
}

} // namespace
} // namespace tallowmere::testing
