// The digest that a kept receipt holds in place of its snapshot: equal exactly where the
// snapshots are, whatever order they were read in.
#include "filing/receipt_access.h"
#include "filing/receipt_record.h"
#include "tests/support/filing_fixture.h"

#include <sys/stat.h>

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
  // The same entries stored in another order.
  Snapshot reordered(base.begin(), base.end(), 64);
  EXPECT_EQ(DropReceipt::digest(reordered), digest);

  const auto changed = [&](const char* what, const std::function<void(Snapshot&)>& change) {
    Snapshot other = base;
    change(other);
    EXPECT_NE(DropReceipt::digest(other), digest) << what;
  };
  changed("an entry renamed", [](Snapshot& s) {
    auto node = s.extract("/.hidden");
    node.key() = "/.hidder";
    s.insert(std::move(node));
  });
  changed("an entry gone", [](Snapshot& s) { s.erase("/.hidden"); });
  changed("a size", [](Snapshot& s) { s["/Notes/a.txt"].size += 1; });
  changed("a status time", [](Snapshot& s) { s["/Notes/a.txt"].changedNS += 1; });
  changed("a node", [](Snapshot& s) { s["/Notes"].identity.node += 1; });
  changed("a kind", [](Snapshot& s) { s["/Notes"].kind = S_IFLNK; });
  // Two entries' versions swapped: the same set of versions under other keys.
  changed("versions swapped", [](Snapshot& s) { std::swap(s["/Notes"], s["/.hidden"]); });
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
