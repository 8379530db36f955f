// The digest that a kept receipt holds in place of its snapshot: equal exactly where the
// snapshots are, whatever order they were read in.
#include "filing/receipt_access.h"
#include "filing/receipt_record.h"
#include "tests/support/filing_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

using detail::ReceiptAccess;
using Snapshot = DropReceipt::Snapshot;

class Digest : public FilingTest {};

TEST_F(Digest, EqualSnapshotsAloneHaveEqualDigests) {
  makeFolders(tmp / "tree/Notes");
  writeFile(tmp / "tree/Notes/a.txt", "alpha");
  writeFile(tmp / "tree/.hidden");
  const Snapshot base = ReceiptAccess::snapshot(fs, Url::file(tmp / "tree", true));
  ASSERT_EQ(base.size(), 3u);
  const auto digest = DropReceipt::digest(base);
  EXPECT_EQ(digest.size(), base.size());
  EXPECT_TRUE(std::is_sorted(digest.begin(), digest.end()));
  // The same entries listed in other orders, as a copy lists them.
  std::vector<TreeEntry> entries;
  base.each([&](const WalkedTree::Entry& e) { entries.push_back({e.key(), e.status}); });
  EXPECT_EQ(DropReceipt::digest(ReceiptAccess::snapshot(entries)), digest);
  std::reverse(entries.begin(), entries.end());
  EXPECT_EQ(DropReceipt::digest(ReceiptAccess::snapshot(entries)), digest);

  const auto at = [](std::vector<TreeEntry>& list, const std::string& key) -> TreeEntry& {
    return *std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.key == key; });
  };
  const auto changed = [&](const char* what,
                           const std::function<void(std::vector<TreeEntry>&)>& change) {
    auto other = entries;
    change(other);
    EXPECT_NE(DropReceipt::digest(ReceiptAccess::snapshot(other)), digest) << what;
  };
  changed("an entry renamed", [&](auto& s) { at(s, "/.hidden").key = "/.hidder"; });
  changed("an entry moved", [&](auto& s) { at(s, "/.hidden").key = "/Notes/.hidden"; });
  changed("an entry gone", [&](auto& s) { s.erase(s.begin() + (&at(s, "/.hidden") - s.data())); });
  changed("a size", [&](auto& s) { at(s, "/Notes/a.txt").status.size += 1; });
  changed("a status time", [&](auto& s) { at(s, "/Notes/a.txt").status.changed.nanos += 1; });
  changed("a node", [&](auto& s) { at(s, "/Notes").status.node += 1; });
  changed("a kind", [&](auto& s) { at(s, "/Notes").status.mode = S_IFLNK | 0777; });
  // Two entries' versions swapped: the same set of versions under other keys.
  changed("versions swapped",
          [&](auto& s) { std::swap(at(s, "/Notes").status, at(s, "/.hidden").status); });
}

TEST_F(Digest, StaysWhatEarlierRunsKeptInTheHistory) {
  // A history file holds digests that earlier builds wrote: the same entries must give the
  // very same values, whatever the snapshot is held in.
  const auto status = [](std::uint32_t mode, std::uint64_t node, std::int64_t size) {
    FileStatus s;
    s.mode = mode;
    s.device = 2049;
    s.node = node;
    s.size = size;
    s.birth = {1'700'000'000, 5};
    s.modified = {1'700'000'100, 123'456'789};
    s.changed = {1'700'000'200, 987'654'321};
    return s;
  };
  std::vector<TreeEntry> entries{{"/Notes", status(S_IFDIR | 0755, 11, 4096)},
                                 {"/Notes/a.txt", status(S_IFREG | 0644, 12, 5)},
                                 {"/.hidden", status(S_IFREG | 0600, 13, 0)},
                                 {"/Notes/Deeper", status(S_IFDIR | 0700, 14, 4096)},
                                 {"/Notes/Deeper/link", status(S_IFLNK | 0777, 15, 9)},
                                 {"/Caf\xc3\xa9 b", status(S_IFREG | 0644, 16, 1 << 20)}};
  EXPECT_EQ(
      DropReceipt::digest(ReceiptAccess::snapshot(entries)),
      (DropReceipt::Digest{0x15f768e1136589cbull, 0x28142c42fc076f31ull, 0x50ed7f30be32bf69ull,
                           0x70fef8c40f5e5f77ull, 0x783fd5e6e1fb3645ull, 0xbdad476659a4190bull}));
}

TEST_F(Digest, AReceiptMadeAgainFromItsRecordIsTheSameRecord) {
  makeFolders(tmp / "tree/Notes");
  writeFile(tmp / "tree/Notes/a.txt", "alpha");
  const Url tree = Url::file(tmp / "tree", true);
  const auto receipt =
      ReceiptAccess::make(Url::file(tmp / "from/tree", true), tree, false,
                          DropReceipt::Version(fs, tree), ReceiptAccess::snapshot(fs, tree));
  const auto record = ReceiptRecord::of(receipt);
  EXPECT_EQ(record.children, DropReceipt::digest(ReceiptAccess::children(receipt)));
  const auto again = record.receipt();
  EXPECT_EQ(again.output(), tree);
  EXPECT_FALSE(again.moved());
  EXPECT_TRUE(ReceiptAccess::children(again).empty()) << "the digest alone";
  EXPECT_EQ(ReceiptRecord::of(again), record);
}

} // namespace
} // namespace tallowmere::testing
