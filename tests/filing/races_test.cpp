#include "filing/filing.h"
#include "tests/support/filing_fixture.h"

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace tallowmere::testing {
namespace {

constexpr const char* changed = "The destination changed. Choose the folder again.";

class Races : public FilingTest {
protected:
  void SetUp() override {
    makeFolders(tmp / "root/Dest");
    makeFolders(tmp / "outside");
    makeFolders(tmp / "from");
    writeFile(tmp / "from/report.txt", "report");
  }
  std::string drop(bool move) {
    return outcome([&] {
      Filing::transfer(fs, file("from/report.txt"), folder("root/Dest"), folder("root"), move);
    });
  }
  // Puts a link to the outside folder where the destination was.
  void swapDestinationForLink() {
    std::filesystem::rename(tmp / "root/Dest", tmp / "root/Aside");
    makeLink(tmp / "outside", tmp / "root/Dest");
  }
  void restoreDestination() {
    std::filesystem::remove(tmp / "root/Dest");
    std::filesystem::rename(tmp / "root/Aside", tmp / "root/Dest");
  }
};

TEST_F(Races, ADestinationSwappedForALinkSendsNothingOutside) {
  // Between the first check and the pin, and between the pin and the second check.
  const struct {
    Call call;
    std::string suffix;
  } moments[] = {{Call::pin, "/root/Dest"}, {Call::exists, "/root/Dest/report.txt"}};
  for (const bool move : {true, false}) {
    SCOPED_TRACE(move ? "move" : "copy");
    for (const auto& moment : moments) {
      SCOPED_TRACE(moment.suffix);
      fs.before(moment.call, moment.suffix,
                [&](Call, const std::string&) { swapDestinationForLink(); });
      EXPECT_EQ(drop(move), changed) << (move ? "move" : "copy") << " at " << moment.suffix;
      EXPECT_TRUE(entryNames(tmp / "outside").empty());
      EXPECT_TRUE(entryNames(tmp / "root/Aside").empty());
      EXPECT_EQ(readFile(tmp / "from/report.txt"), "report");
      restoreDestination();
    }
  }
}

TEST_F(Races, ADestinationSwappedForAnotherFolderIsRefused) {
  fs.before(Call::pin, "/root/Dest", [&](Call, const std::string&) {
    std::filesystem::rename(tmp / "root/Dest", tmp / "root/Aside");
    makeFolders(tmp / "root/Dest");
  });
  // The pinned folder is another one than the check saw.
  EXPECT_EQ(drop(true), changed);
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
  EXPECT_EQ(readFile(tmp / "from/report.txt"), "report");
}

TEST_F(Races, AFolderSwappedAfterPinningIsNotTheOneUsed) {
  // After the pin, a real folder takes the destination's name: the second check sees it.
  fs.before(Call::exists, "/root/Dest/report.txt", [&](Call, const std::string&) {
    std::filesystem::rename(tmp / "root/Dest", tmp / "root/Aside");
    makeFolders(tmp / "root/Dest");
  });
  EXPECT_EQ(drop(false), changed);
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
  EXPECT_TRUE(entryNames(tmp / "root/Aside").empty());
}

TEST_F(Races, AnEntryChangedInTheStagedCopyBeforeItsSnapshot) {
  makeFolders(tmp / "from/Project/Notes");
  writeFile(tmp / "from/Project/Notes/a.txt", "alpha");
  const auto project = folder("from/Project");
  const auto undone = [&](const Filing::Result& result) {
    std::vector<Url> trashed;
    const auto outcomeText =
        outcome([&] { result.receipt->undo(fs, [&](const Url& u) { trashed.push_back(u); }); });
    std::filesystem::remove_all(tmp / "root/Dest/Project");
    return outcomeText == "no error" && trashed.size() == 1;
  };
  // Edited before the copy read it: the snapshot records the edit, so the drop and its undo
  // stay consistent.
  fs.before(Call::copyTimes, "/payload/Notes/a.txt",
            [&](Call, const std::string& path) { writeFile(path, "edited"); });
  auto result = Filing::transfer(fs, project, folder("root/Dest"), folder("root"), false);
  ASSERT_TRUE(result.receipt);
  EXPECT_EQ(readFile(tmp / "root/Dest/Project/Notes/a.txt"), "edited");
  EXPECT_TRUE(undone(result));

  // Edited once the copy had read it: the receipt knows the copy as it was made, and the undo
  // keeps what someone changed.
  fs.before(Call::status, "/payload", [&](Call, const std::string& path) {
    writeFile(path + "/Notes/a.txt", "edited later");
  });
  result = Filing::transfer(fs, project, folder("root/Dest"), folder("root"), false);
  ASSERT_TRUE(result.receipt);
  EXPECT_EQ(outcome([&] { result.receipt->undo(fs, [](const Url&) {}); }),
            "The copy changed after the drop. It has been left in place.");
  EXPECT_EQ(readFile(tmp / "root/Dest/Project/Notes/a.txt"), "edited later");
  std::filesystem::remove_all(tmp / "root/Dest/Project");

  // Removed between its making and its reading: no snapshot, no drop, nothing left.
  fs.before(Call::copyTimes, "/payload/Notes/a.txt",
            [&](Call, const std::string& path) { std::filesystem::remove(path); });
  EXPECT_EQ(
      outcome([&] { Filing::transfer(fs, project, folder("root/Dest"), folder("root"), false); }),
      "The item is missing or inaccessible.");
  EXPECT_TRUE(entryNames(tmp / "root/Dest").empty());
  EXPECT_EQ(readFile(tmp / "from/Project/Notes/a.txt"), "alpha");
}

TEST_F(Races, TheReturnFolderOfAnUndoSwappedForALink) {
  auto result =
      Filing::transfer(fs, file("from/report.txt"), folder("root/Dest"), folder("root"), true);
  ASSERT_TRUE(result.receipt);
  fs.before(Call::pin, "/from", [&](Call, const std::string&) {
    std::filesystem::rename(tmp / "from", tmp / "from-real");
    makeLink(tmp / "outside", tmp / "from");
  });
  EXPECT_EQ(outcome([&] { result.receipt->undo(fs, [](const Url&) {}); }), changed);
  EXPECT_TRUE(std::filesystem::exists(tmp / "root/Dest/report.txt"));
  EXPECT_TRUE(entryNames(tmp / "outside").empty());
}

// A thread keeps exchanging the destination with a link to a folder outside the root while
// drops run: no item may ever land outside, and every drop succeeds inside or says why not.
TEST_F(Races, DropsWhileTheDestinationKeepsTurningIntoALink) {
  makeLink(tmp / "outside", tmp / "root/Swap");
  std::atomic<bool> done = false;
  std::atomic<long> exchanges = 0;
  std::thread swapper([&] {
    const std::string dest = tmp / "root/Dest";
    const std::string swap = tmp / "root/Swap";
    while (!done) {
      if (::renameat2(AT_FDCWD, dest.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0)
        ++exchanges;
    }
  });
  constexpr int drops = 300;
  int succeeded = 0;
  for (int i = 0; i < drops; ++i) {
    const std::string name = "item" + std::to_string(i);
    SCOPED_TRACE(name);
    writeFile(tmp / "from/" + name, name);
    std::string error;
    try {
      const auto result = Filing::transfer(posix, file("from/" + name), folder("root/Dest"),
                                           folder("root"), i % 2 == 0);
      ++succeeded;
      (void)result;
    } catch (const Issue& issue) {
      error = issue.errorDescription.value_or("");
    } catch (const std::system_error& failure) {
      error = failure.what();
    }
    if (!error.empty()) {
      EXPECT_TRUE(std::filesystem::exists(tmp / "from/" + name)) << error;
    }
  }
  done = true;
  swapper.join();
  EXPECT_TRUE(entryNames(tmp / "outside").empty()) << "an item landed outside the root";
  // Whatever name the real folder has now, every successful drop is in it.
  const std::string real =
      std::filesystem::is_symlink(tmp / "root/Dest") ? tmp / "root/Swap" : tmp / "root/Dest";
  std::size_t filed = 0;
  for (const auto& name : entryNames(real)) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(name.starts_with(".tallowmere-"));
    ++filed;
  }
  EXPECT_EQ(filed, static_cast<std::size_t>(succeeded));
  std::printf("%d of %d drops succeeded during %ld exchanges\n", succeeded, drops,
              exchanges.load());
}

} // namespace
} // namespace tallowmere::testing
