// The file browser's order of names, as the listings sort them.
#include "platform/text.h"

#include "tests/support/collator_order.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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

// Names of ASCII alone of every kind: case, punctuation, spaces, controls, runs of digits with
// leading zeros.
std::vector<std::string> plainNames(std::size_t count) {
  std::minstd_rand random(7);
  const std::string alphabet = "aAbBcChHiIyYzZ 0123456789_-.,()[]~'!#&+=@\t\x01";
  std::vector<std::string> names;
  for (std::size_t n = 0; n < count; ++n) {
    std::string name;
    for (auto length = 1 + random() % 14; length > 0; --length)
      name += alphabet[random() % alphabet.size()];
    names.push_back(name);
  }
  names.push_back("Disc 0042");
  names.push_back("disc 42");
  return names;
}

// Every way of ordering plain names agrees with the collator's keys, under locales whose
// order of ASCII differs: I apart from i, and, where the table gives way to the collator, y
// told from i only after all else, "ch" and "aa" as one letter, or punctuation ignored.
TEST(BrowserOrder, PlainNamesOrderAsTheCollatorsOwnKeysDo) {
  const auto names = plainNames(3000);
  const std::vector<std::string_view> views(names.begin(), names.end());
  const std::vector<std::pair<std::string, bool>> locales{
      {"C", true},     {"en_US", true},  {"de_DE", true},  {"sv_SE", true},  {"lt_LT", false},
      {"tr_TR", true}, {"cs_CZ", false}, {"da_DK", false}, {"cy_GB", false}, {"th_TH", false}};
  for (const auto& [locale, plainly] : locales) {
    SCOPED_TRACE(locale);
    const ScopedEnvironment collation("LC_ALL", locale + (locale == "C" ? "" : ".UTF-8"));
    EXPECT_EQ(asciiKeyedPlainly(), plainly);
    const auto expected = collatorOrder(names, locale == "C" ? "" : locale);
    EXPECT_EQ(browserOrder(views), expected);
    BrowserSorting sorting;
    for (const auto name : views)
      sorting.add(name);
    EXPECT_EQ(sorting.first(40), std::vector<std::size_t>(expected.begin(), expected.begin() + 40));
    EXPECT_EQ(sorting.order(), expected);
    const auto first = browserFirst(
        names.size(), [&](std::size_t i) { return names[i].c_str(); }, 40);
    EXPECT_EQ(std::vector<std::size_t>(first.begin(), first.end()),
              std::vector<std::size_t>(expected.begin(), expected.begin() + 40));
  }
}

// Names sorted as they come are keyed plainly until one needs the collator: the batches keyed
// before it are keyed again, so that all compare alike. Such a name is one beyond ASCII, or one
// with a run of digits longer than the collator takes as one number.
TEST(BrowserOrder, ANameThatNeedsTheCollatorLateOrdersWithThePlainOnesBeforeIt) {
  for (const std::string& late : {std::string("Zo\xC3\xAB 7"), "Disc " + std::string(300, '7')}) {
    auto names = plainNames(2000);
    names.push_back(late);
    names.push_back("Zoe 7");
    const std::vector<std::string_view> views(names.begin(), names.end());
    const auto expected = collatorOrder(names, "");
    EXPECT_EQ(browserOrder(views), expected);
    BrowserSorting sorting;
    for (const auto name : views)
      sorting.add(name);
    EXPECT_EQ(sorting.order(), expected);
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

// Names that the order sets apart or together in ways bytes do not: case, accents composed or
// not (NFC and NFD), runs of digits by value, leading zeros, punctuation, and bytes that are
// not UTF-8.
std::vector<std::string> trickyNames(int copies) {
  static const char* const stems[] = {"Report ",
                                      "report ",
                                      "R\xC3\xA9sum\xC3\xA9 ",
                                      "Re\xCC\x81sume\xCC\x81 ",
                                      "Caf\xC3\xA9",
                                      "Cafe\xCC\x81",
                                      "cafe",
                                      "\xC3\x9C"
                                      "ber ",
                                      "U\xCC\x88"
                                      "ber ",
                                      "uber ",
                                      "IMG_00",
                                      "img_0",
                                      "Track-",
                                      "\xC3\x85ngstr\xC3\xB6m ",
                                      "zeta",
                                      "a\xFF bad ",
                                      "file",
                                      "file 1.",
                                      "_hidden ",
                                      "(1) "};
  std::vector<std::string> names;
  for (int i = 0; i < copies; ++i) {
    for (const auto* stem : stems)
      names.push_back(stem + std::to_string((i * 7919) % 1009) + (i % 3 == 0 ? ".txt" : ""));
  }
  return names;
}

// The first few found alone, and the rest ordered afterwards, are the whole order, wherever
// the names came in the batches.
TEST(BrowserOrder, TheFirstFewAndThenTheRestAreTheWholeOrder) {
  for (const int copies : {1, 30, 700}) {
    const auto names = trickyNames(copies);
    const std::vector<std::string_view> views(names.begin(), names.end());
    const auto whole = browserOrder(views);
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{64}, names.size() - 1, names.size() + 5}) {
      SCOPED_TRACE(::testing::Message() << names.size() << " names, first " << count);
      const std::vector<std::size_t> first(
          whole.begin(),
          whole.begin() + static_cast<std::ptrdiff_t>(std::min(count, whole.size())));
      BrowserSorting sorting;
      for (const auto name : views)
        sorting.add(name);
      ASSERT_EQ(sorting.size(), names.size());
      EXPECT_EQ(sorting.first(count), first);
      EXPECT_EQ(sorting.order(), whole);
      for (std::size_t i = 0; i < names.size(); i += 97)
        EXPECT_EQ(sorting.name(i), names[i]);
      // The same without a view of every name.
      const auto packed = browserFirst(
          names.size(), [&](std::size_t i) { return names[i].c_str(); }, count);
      EXPECT_EQ(std::vector<std::size_t>(packed.begin(), packed.end()), first);
    }
  }
}

} // namespace
} // namespace tallowmere::testing
