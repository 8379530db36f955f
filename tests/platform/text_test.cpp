// The file browser's order of names, as the listings sort them.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

} // namespace
} // namespace tallowmere::testing
