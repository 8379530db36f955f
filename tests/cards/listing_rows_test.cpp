// The rows of a folder's card, made from its listing as the card shows them.
#include "cards/listing_rows.h"
#include "platform/posix/posix_file_system.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

// Rows past the first subfolders put in order come in the whole order too, and are found by
// their folder there.
TEST(ListingRows, RowsPastTheFirstComeInTheWholeOrder) {
  const TemporaryFolder tmp;
  for (int i = 0; i < 300; ++i)
    makeFolders(tmp / ((i % 2 ? "Disc " : "disc ") + std::to_string((i * 7919) % 641)));
  PosixFileSystem fs;
  const auto whole = CardStart::read(fs, tmp.url(), 7, CardStart::allFolders);
  ASSERT_EQ(whole.folders.size(), 300u);
  for (const bool scrolledFirst : {true, false}) {
    SCOPED_TRACE(scrolledFirst ? "scrolled past the first" : "looked for first");
    const ListingRows rows(CardStart::read(fs, tmp.url(), 7, 12), tmp.url());
    ASSERT_EQ(rows.count(), 300u);
    EXPECT_EQ(rows.row(3).title, whole.folders[3]);
    if (scrolledFirst) {
      for (std::size_t i = 0; i < rows.count(); ++i)
        ASSERT_EQ(rows.row(i).title, whole.folders[i]) << "row " << i;
    }
    EXPECT_EQ(rows.find(whole.folderAt(250), std::nullopt), 250u);
    EXPECT_EQ(rows.find(whole.folderAt(5), 5), 5u);
    EXPECT_EQ(rows.find(whole.folderAt(200), 7), 200u) << "a likely row that is not it";
    EXPECT_EQ(rows.find(tmp.url().appendingFolder("elsewhere"), 260), std::nullopt);
    EXPECT_EQ(rows.row(299).folder, whole.folderAt(299));
  }
}

} // namespace
} // namespace tallowmere::testing
