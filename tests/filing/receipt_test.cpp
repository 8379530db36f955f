#include "filing/drop_receipt.h"
#include "filing/receipt_access.h"
#include "tests/support/filing_fixture.h"

#include <sys/stat.h>

#include <filesystem>

namespace tallowmere::testing {
namespace {

using detail::ReceiptAccess;
using Version = DropReceipt::Version;

class Receipt : public FilingTest {};

TEST_F(Receipt, AVersionChangesWithStatusWhileTheIdentityStays) {
  writeFile(tmp / "a.txt", "alpha");
  const Version first(fs, file("a.txt"));
  EXPECT_EQ(Version(fs, file("a.txt")), first);
  EXPECT_EQ(first.kind, S_IFREG);
  EXPECT_EQ(first.size, 5);
  ASSERT_EQ(::chmod((tmp / "a.txt").c_str(), 0600), 0);
  const Version second(fs, file("a.txt"));
  EXPECT_NE(second, first);
  EXPECT_EQ(second.identity, first.identity);
  EXPECT_EQ(second.modified, first.modified);
  EXPECT_EQ(second.modifiedNS, first.modifiedNS);
}

TEST_F(Receipt, IdentityFollowsTheItemNotItsName) {
  writeFile(tmp / "a.txt");
  makeFolders(tmp / "sub");
  const auto identity = Version(fs, file("a.txt")).identity;
  std::filesystem::rename(tmp / "a.txt", tmp / "sub/b.txt");
  EXPECT_EQ(Version(fs, file("sub/b.txt")).identity, identity);
  // Keep the old node alive so that the new file cannot reuse its number.
  ASSERT_EQ(::link((tmp / "sub/b.txt").c_str(), (tmp / "keep").c_str()), 0);
  std::filesystem::remove(tmp / "sub/b.txt");
  writeFile(tmp / "sub/b.txt");
  EXPECT_NE(Version(fs, file("sub/b.txt")).identity, identity);
}

TEST_F(Receipt, ALinkIsDescribedAsItselfAndAMissingItemIsAnIssue) {
  makeFolders(tmp / "target");
  makeLink(tmp / "target", tmp / "link");
  EXPECT_EQ(Version(fs, file("link")).kind, S_IFLNK);
  EXPECT_EQ(outcome([&] { Version(fs, file("gone")); }), "The item is missing or inaccessible.");
}

TEST_F(Receipt, SnapshotKeysAreRelativePathBytes) {
  makeFolders(tmp / "empty");
  EXPECT_TRUE(ReceiptAccess::snapshot(fs, folder("empty")).empty());

  makeFolders(tmp / "one/Notes");
  writeFile(tmp / "one/Notes/a.txt");
  const auto snapshot = ReceiptAccess::snapshot(fs, folder("one"));
  EXPECT_EQ(snapshot.size(), 2u);
  ASSERT_TRUE(snapshot.contains("/Notes"));
  EXPECT_EQ(Version(*snapshot.find("/Notes")).kind, S_IFDIR);
  ASSERT_TRUE(snapshot.contains("/Notes/a.txt"));
  EXPECT_EQ(Version(*snapshot.find("/Notes/a.txt")), Version(fs, file("one/Notes/a.txt")));
}

TEST_F(Receipt, SnapshotIncludesHiddenEntriesAndNeverEntersLinks) {
  makeFolders(tmp / "tree/.cache/deeper");
  writeFile(tmp / "tree/.cache/deeper/.secret");
  makeFolders(tmp / "elsewhere/big");
  for (int i = 0; i < 50; ++i)
    writeFile(tmp / "elsewhere/big/f" + std::to_string(i));
  makeLink(tmp / "elsewhere", tmp / "tree/link");
  const auto snapshot = ReceiptAccess::snapshot(fs, folder("tree"));
  EXPECT_EQ(snapshot.size(), 4u);
  EXPECT_TRUE(snapshot.contains("/.cache/deeper/.secret"));
  ASSERT_TRUE(snapshot.contains("/link"));
  EXPECT_EQ(Version(*snapshot.find("/link")).kind, S_IFLNK);
  for (const auto& record : fs.log()) {
    SCOPED_TRACE(record.path);
    EXPECT_EQ(record.path.find("elsewhere"), std::string::npos) << record.path;
  }
}

TEST_F(Receipt, ASnapshotIsCompleteOrNotMade) {
  makeFolders(tmp / "tree/a/b");
  writeFile(tmp / "tree/a/b/c");
  fs.fail(Call::list, "/tree/a/b", EACCES);
  EXPECT_EQ(outcome([&] { ReceiptAccess::snapshot(fs, folder("tree")); }), errnoText(EACCES));
  // An entry that vanishes between its listing and its reading.
  fs.before(Call::status, "/tree/a/b/c",
            [&](Call, const std::string& path) { std::filesystem::remove(path); });
  EXPECT_EQ(outcome([&] { ReceiptAccess::snapshot(fs, folder("tree")); }),
            "The item is missing or inaccessible.");
}

} // namespace
} // namespace tallowmere::testing
