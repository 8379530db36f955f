#include "filing/listing.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/scoped_environment.h"

#include <sys/stat.h>

#include <cstdlib>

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

} // namespace
} // namespace tallowmere::testing
