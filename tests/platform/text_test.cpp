// The file browser's order of names, as the listings sort them.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tallowmere::testing {
namespace {

// Big folders are keyed and sorted in parts on several threads; the order must not change.
TEST(BrowserOrder, ManyNamesSortAsFewDo) {
  constexpr int count = 30000;
  std::vector<std::string> names;
  for (int i = count; i > 0; --i)
    names.push_back("file " + std::to_string((i * 7919) % count + 1));
  names.push_back("Same");
  names.push_back("same");
  names.push_back("SAME");
  std::vector<std::string_view> views(names.begin(), names.end());
  const auto order = browserOrder(views);
  ASSERT_EQ(order.size(), names.size());
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(::testing::Message() << "position " << i);
    EXPECT_EQ(names[order[i]], "file " + std::to_string(i + 1));
  }
  // Names that differ only in case compare the same and keep their given order.
  EXPECT_EQ(names[order[count]], "Same");
  EXPECT_EQ(names[order[count + 1]], "same");
  EXPECT_EQ(names[order[count + 2]], "SAME");
}

// Names sorted as they come, in batches, and the first few found alone, agree with the whole
// order, equal names kept in their given order across the batches.
TEST(BrowserOrder, SortingAsNamesComeAndTheFirstFewAgreeWithIt) {
  for (const int count : {0, 5, 8192, 20000}) {
    SCOPED_TRACE(::testing::Message() << count << " names");
    std::vector<std::string> names{"Same"};
    for (int i = count; i > 0; --i)
      names.push_back((i % 2 ? "Album " : "album ") + std::to_string((i * 7919) % 977));
    names.push_back("SAME");
    const std::vector<std::string_view> views(names.begin(), names.end());
    const auto whole = browserOrder(views);
    BrowserSorting sorting;
    for (const auto name : views)
      sorting.add(name);
    EXPECT_EQ(sorting.order(), whole);
    const std::vector<std::size_t> first(
        whole.begin(), whole.begin() + std::min<std::ptrdiff_t>(7, std::ssize(whole)));
    EXPECT_EQ(browserFirst(views, 7), first);
  }
}

// The threads kept for the sorting serve several listings at once, and a listing given up
// before its order waits for its batches.
TEST(BrowserOrder, SortingsAtOnceKeepTheirOwnOrder) {
  std::vector<std::string> names;
  for (int i = 12000; i > 0; --i)
    names.push_back((i % 3 ? "Disc " : "disc ") + std::to_string((i * 7919) % 4001));
  const std::vector<std::string_view> views(names.begin(), names.end());
  const auto whole = browserOrder(views);
  std::vector<std::vector<std::size_t>> orders(4);
  std::vector<std::thread> listings;
  for (auto& order : orders) {
    listings.emplace_back([&] {
      BrowserSorting abandoned;
      BrowserSorting sorting;
      for (const auto name : views) {
        abandoned.add(name);
        sorting.add(name);
      }
      order = sorting.order();
    });
  }
  for (auto& listing : listings)
    listing.join();
  for (const auto& order : orders)
    EXPECT_EQ(order, whole);
}

} // namespace
} // namespace tallowmere::testing
