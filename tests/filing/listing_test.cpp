#include "filing/listing.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/scoped_environment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <thread>

namespace tallowmere::testing {
namespace {

class ListingTest : public FilingTest {
protected:
  static std::vector<std::string> names(const std::vector<Url>& urls) {
    std::vector<std::string> out;
    for (const auto& url : urls)
      out.push_back(url.lastPathComponent());
    return out;
  }
};

TEST_F(ListingTest, FoldersAndFilesInTheBrowsersOrder) {
  for (const auto* name : {"Report 10", "Report 2", "Banana", "apple", "Zeta", "Report 2a"})
    makeFolders(tmp / "dir/" + name);
  for (const auto* name : {"zeta.md", "item 100.txt", "item 9.txt", "Apple.txt"})
    writeFile(tmp / "dir/" + std::string(name));
  const auto listing = Listing::read(fs, folder("dir"));
  EXPECT_EQ(names(listing.folders), (std::vector<std::string>{"apple", "Banana", "Report 2",
                                                              "Report 2a", "Report 10", "Zeta"}));
  EXPECT_EQ(names(listing.files),
            (std::vector<std::string>{"Apple.txt", "item 9.txt", "item 100.txt", "zeta.md"}));
  EXPECT_TRUE(listing.folders.front().hasDirectoryPath());
  EXPECT_FALSE(listing.files.front().hasDirectoryPath());
  EXPECT_EQ(listing.folders.front().path(), tmp / "dir/apple");
}

TEST_F(ListingTest, LeavesOutHiddenLinkedAndSpecialEntries) {
  makeFolders(tmp / "dir/Visible");
  makeFolders(tmp / "dir/.git");
  makeFolders(tmp / "dir/Listed");
  writeFile(tmp / "dir/.profile");
  writeFile(tmp / "dir/.hidden", "Listed\nsecret.txt\n");
  writeFile(tmp / "dir/secret.txt");
  writeFile(tmp / "dir/plain.txt");
  makeLink(tmp / "dir/Visible", tmp / "dir/folder link");
  makeLink(tmp / "dir/plain.txt", tmp / "dir/file link");
  ASSERT_EQ(::mkfifo((tmp / "dir/pipe").c_str(), 0600), 0);
  const auto listing = Listing::read(fs, folder("dir"));
  EXPECT_EQ(names(listing.folders), std::vector<std::string>{"Visible"});
  EXPECT_EQ(names(listing.files), std::vector<std::string>{"plain.txt"});

  makeFolders(tmp / "only-hidden/.a");
  writeFile(tmp / "only-hidden/.b");
  const auto empty = Listing::read(fs, folder("only-hidden"));
  EXPECT_TRUE(empty.folders.empty());
  EXPECT_TRUE(empty.files.empty());
}

TEST_F(ListingTest, AnUnreadableFolderFailsAndAnUnreadableEntryIsLeftOut) {
  makeFolders(tmp / "dir");
  for (const auto* name : {"a.txt", "b.txt", "c.txt"})
    writeFile(tmp / "dir/" + std::string(name));
  fs.fail(Call::list, "/dir", EACCES);
  EXPECT_EQ(outcome([&] { Listing::read(fs, folder("dir")); }), errnoText(EACCES));

  // A file system that does not tell kinds in its listing makes us ask each entry.
  fs.hideKinds(true);
  fs.fail(Call::status, "/dir/b.txt", EACCES);
  EXPECT_EQ(names(Listing::read(fs, folder("dir")).files),
            (std::vector<std::string>{"a.txt", "c.txt"}));
}

TEST_F(ListingTest, FoldersAndFilesOfOneNameSortApart) {
  makeFolders(tmp / "dir/b");
  writeFile(tmp / "dir/a");
  makeFolders(tmp / "dir/c");
  const auto listing = Listing::read(fs, folder("dir"));
  EXPECT_EQ(names(listing.folders), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(names(listing.files), std::vector<std::string>{"a"});
}

TEST_F(ListingTest, FollowsTheCollationLocale) {
  makeFolders(tmp / "dir/\xC3\xA4pfel"); // äpfel
  makeFolders(tmp / "dir/zebra");
  makeFolders(tmp / "dir/apfel");
  const auto order = [&](const char* locale) {
    const ScopedEnvironment collation("LC_ALL", locale);
    return names(Listing::read(fs, folder("dir")).folders);
  };
  const std::vector<std::string> root{"apfel", "\xC3\xA4pfel", "zebra"};
  EXPECT_EQ(order("C"), root);
  EXPECT_EQ(order("de_DE.UTF-8"), root);
  // Swedish sorts ä after z.
  EXPECT_EQ(order("sv_SE.UTF-8"), (std::vector<std::string>{"apfel", "zebra", "\xC3\xA4pfel"}));
}

std::vector<std::string> cardNames(const ListedNames& names) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out.emplace_back(names[i]);
  return out;
}

TEST_F(ListingTest, ACardListingKeepsTheFirstFilesOnlyWhenThereIsNoSubfolder) {
  // Enough names that the search for the first ones is shared among threads.
  const struct {
    std::size_t files;
    bool folder;
  } cases[] = {{12, false}, {9000, false}, {12, true}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.files << " files" << (c.folder ? " and a folder" : ""));
    const std::string dir = tmp / ("dir " + std::to_string(c.files) + (c.folder ? "f" : ""));
    makeFolders(dir);
    for (std::size_t i = 0; i < c.files; ++i) {
      // Case, digit runs and equal names (item vs Item) that keep the folder's order.
      const char* stem = i % 3 == 0 ? "Item " : i % 3 == 1 ? "item " : "Beta ";
      writeFile(dir + "/" + stem + std::to_string(c.files - i / 2) + (i % 2 ? ".txt" : ""));
    }
    writeFile(dir + "/.hidden.txt");
    makeLink(dir + "/" + (c.files > 0 ? std::string("Beta 1") : "x"), dir + "/Aa link");
    if (c.folder) makeFolders(dir + "/Sub");
    const Url url = Url::file(dir, true);
    const auto full = Listing::read(fs, url);
    const auto card = CardStart::read(fs, url, 7, CardStart::allFolders);
    EXPECT_EQ(card.fileCount, c.files);
    EXPECT_EQ(card.folder, url);
    EXPECT_EQ(cardNames(card.folders.all()), names(full.folders));
    if (c.folder) {
      EXPECT_TRUE(card.files.empty()) << "files beside subfolders are only counted";
    } else {
      auto first = names(full.files);
      first.resize(std::min<std::size_t>(first.size(), 7));
      EXPECT_EQ(cardNames(card.files), first);
      if (!card.files.empty()) {
        EXPECT_EQ(card.fileAt(0), full.files.front());
      }
    }
  }
}

TEST_F(ListingTest, ACardListingSortsEverySubfolder) {
  for (const auto* name : {"Report 10", "Report 2", "Banana", "apple", "Zeta", "Report 2a"})
    makeFolders(tmp / "dir/" + name);
  writeFile(tmp / "dir/a.txt");
  const auto card = CardStart::read(fs, folder("dir"), 7, CardStart::allFolders);
  EXPECT_EQ(
      cardNames(card.folders.all()),
      (std::vector<std::string>{"apple", "Banana", "Report 2", "Report 2a", "Report 10", "Zeta"}));
  EXPECT_EQ(card.folderAt(0), folder("dir").appendingFolder("apple"));
  EXPECT_EQ(card.fileCount, 1u);
}

TEST_F(ListingTest, ACancelledCardListingStopsBetweenBatches) {
  // More entries than one read of the kernel brings.
  makeFolders(tmp / "big");
  for (int i = 0; i < 20'000; ++i)
    writeFile(tmp / "big/" + ("entry number " + std::to_string(i)));
  int asked = 0;
  const auto read = [&](int stopAt) {
    asked = 0;
    return CardStart::read(fs, folder("big"), 7, CardStart::allFolders,
                           [&] { return ++asked >= stopAt; });
  };
  EXPECT_EQ(read(1'000'000).fileCount, 20'000u);
  const int batches = asked;
  ASSERT_GE(batches, 3);
  EXPECT_EQ(outcome([&] { read(2); }), errnoText(ECANCELED));
  EXPECT_EQ(asked, 2) << "the reading stopped at the first question answered yes";
  EXPECT_EQ(outcome([&] { read(batches); }), errnoText(ECANCELED)) << "asked before sorting";
}

// A card's subfolders past the first few are put in order later, on another thread or by the
// first look at them; either way, every one comes where the whole listing puts it.
TEST_F(ListingTest, ACardStartsWithItsFirstSubfoldersAndFinishesTheOrderLater) {
  const char* const stems[] = {"Album ", "album ", "\xC3\x84pfel ", "A\xCC\x88pfel ", "Disc-"};
  makeFolders(tmp / "big");
  for (int i = 0; i < 1500; ++i)
    makeFolders(tmp / "big/" + (stems[i % 5] + std::to_string((i * 7919) % 997)));
  writeFile(tmp / "big/notes.txt");
  const Url url = folder("big");
  const auto whole = names(Listing::read(fs, url).folders);
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "finished on another thread" : "finished by a look past the first");
    const auto card = CardStart::read(fs, url, 7, 64);
    ASSERT_EQ(card.folders.size(), whole.size());
    ASSERT_EQ(card.folders.ready(), 64u);
    EXPECT_FALSE(card.folders.finished());
    EXPECT_EQ(card.fileCount, 1u);
    EXPECT_TRUE(card.files.empty());
    for (std::size_t i = 0; i < card.folders.ready(); ++i)
      EXPECT_EQ(card.folders[i], whole[i]) << "row " << i;
    EXPECT_FALSE(card.folders.finished()) << "the first rows need no more order";
    if (elsewhere) std::thread([&] { card.folders.finish(); }).join();
    for (std::size_t i = 0; i < whole.size(); ++i)
      ASSERT_EQ(card.folders[i], whole[i]) << "row " << i;
    EXPECT_TRUE(card.folders.finished());
    EXPECT_EQ(card.folderAt(100), url.appendingFolder(whole[100]));
    ASSERT_EQ(card.folders.all().size(), whole.size());
    EXPECT_EQ(card.folders.all()[whole.size() - 1], whole.back());
  }
  // A folder of no more subfolders than the first few is in order at once.
  const auto small = CardStart::read(fs, url, 7, whole.size());
  EXPECT_TRUE(small.folders.finished());
  EXPECT_EQ(cardNames(small.folders.all()), whole);
}

// Names in blocks keep their place as more come, and their order as they are arranged.
TEST(ListedNames, KeepsManyNamesOfEveryLengthInPlace) {
  ListedNames names;
  std::vector<std::string> given;
  for (int i = 0; i < 3000; ++i) {
    given.push_back(std::string(static_cast<std::size_t>(i * 37 % 255), 'a' + i % 26) +
                    std::to_string(i));
    names.append(given.back());
  }
  const std::string_view early = names[0];
  ASSERT_EQ(names.size(), given.size());
  for (std::size_t i = 0; i < given.size(); ++i)
    ASSERT_EQ(names[i], given[i]);
  EXPECT_EQ(early.data(), names[0].data()) << "a name does not move as more come";
  EXPECT_EQ(names.views()[2999], given[2999]);
  names.arrange(std::vector<std::uint32_t>{2999, 0, 17});
  EXPECT_EQ(cardNames(names), (std::vector<std::string>{given[2999], given[0], given[17]}));
  EXPECT_EQ(outcome([&] { names.append(std::string(70'000, 'x')); }), errnoText(ENAMETOOLONG));
}

} // namespace
} // namespace tallowmere::testing
