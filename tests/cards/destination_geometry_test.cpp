#include "platform/sim/sim_panels.h"
#include "tests/cards/card_fixture.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

using Hit = Destination::Hit;

struct Shape {
  const char* name;
  std::vector<Row> rows;
  std::string folder;
  bool scrollable;
  double padding;
  double strip;
  double panelHeight;
  double firstRowY;
};

void PrintTo(const Shape& c, std::ostream* out) {
  *out << c.name;
}

class Geometry : public CardTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(Geometry, DerivesPaddingStripAndHeightFromRowsAndPage) {
  const Shape& shape = GetParam();
  const auto card = makeCard(shape.rows, shape.folder);
  EXPECT_EQ(card->scrollable(), shape.scrollable);
  EXPECT_EQ(card->padding(), shape.padding);
  EXPECT_EQ(card->stripHeight(), shape.strip);
  EXPECT_EQ(card->panelHeight(), shape.panelHeight);
  EXPECT_EQ(card->rowFrame(0), (Rect{{4, shape.firstRowY}, {panelWidth - 8, rowHeight}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cards, Geometry,
    ::testing::Values(
        Shape{"thirtyOnAPageOfTwelve", folderRows(30), "/data", true, 19, 25, 363, 44},
        Shape{"threeFolders", folderRows(3), "/data", false, 5, 25, 110, 30},
        Shape{"aFullPageDoesNotScroll", folderRows(12), "/data", false, 5, 25, 335, 30},
        Shape{"rootFolderHasNoStrip", folderRows(3, ""), "/", false, 5, 0, 85, 5},
        Shape{"detailRowsHaveNoStrip", detailRows(5), "/data", false, 5, 0, 135, 5},
        Shape{"noRows", {}, "/data", false, 5, 0, 10, 5}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CardTest, StartsAsTheControllerExpects) {
  const Destination card(owner, loop);
  EXPECT_EQ(card.depth, -1);
  EXPECT_FALSE(card.folder);
  EXPECT_TRUE(card.rows.empty());
  EXPECT_FALSE(card.selected());
  EXPECT_FALSE(card.overCurrentFolder());
  EXPECT_FALSE(card.active());
  EXPECT_EQ(card.offset(), 0);
  EXPECT_EQ(card.page, 12);
  EXPECT_LT(card.lastScroll(), -1e300);
  EXPECT_EQ(card.folderIcon, Image::forContentType(ContentType::folder));
  EXPECT_EQ(card.documentIcon, Image::forContentType(ContentType::data));
  EXPECT_EQ(card.nextArrow(), Image::symbol("chevron.right", Color::white()));
  EXPECT_TRUE(card.wantsPeriodicDraggingUpdates());
}

struct Probe {
  const char* name;
  int rows;
  std::string folder;
  bool detail;
  int offset;
  Point at;
  std::optional<Hit> hit;
};

void PrintTo(const Probe& c, std::ostream* out) {
  *out << c.name;
}

class Hits : public CardTest, public ::testing::WithParamInterface<Probe> {};

TEST_P(Hits, FindTheRowOrStripUnderAPoint) {
  const Probe& probe = GetParam();
  const auto card = makeCard(probe.detail ? detailRows(probe.rows, probe.folder)
                                          : folderRows(probe.rows, probe.folder),
                             probe.folder);
  card->scroll(probe.offset);
  ASSERT_EQ(card->offset(), probe.offset);
  EXPECT_EQ(card->hit(probe.at), probe.hit);
}

// A card of 30 rows is 363 high: strip 0..25, band 25..44, rows 44..344, band 344..363.
INSTANTIATE_TEST_SUITE_P(
    Cards, Hits,
    ::testing::Values(Probe{"stripTop", 30, "/data", false, 0, {10, 0}, Hit::currentFolder()},
                      Probe{"stripBottom", 30, "/data", false, 0, {10, 24.9}, Hit::currentFolder()},
                      Probe{"bandUnderStrip", 30, "/data", false, 0, {10, 25}, std::nullopt},
                      Probe{"bandAboveFirstRow", 30, "/data", false, 0, {10, 43.9}, std::nullopt},
                      Probe{"firstRow", 30, "/data", false, 0, {10, 44}, Hit::row(0)},
                      Probe{"firstRowFarRight", 30, "/data", false, 0, {173.9, 68.9}, Hit::row(0)},
                      Probe{"secondRow", 30, "/data", false, 0, {10, 69}, Hit::row(1)},
                      Probe{"lastVisibleRow", 30, "/data", false, 0, {10, 343.9}, Hit::row(11)},
                      Probe{"bandBelowRows", 30, "/data", false, 0, {10, 344}, std::nullopt},
                      Probe{"scrolledFirstRow", 30, "/data", false, 3, {10, 44}, Hit::row(3)},
                      Probe{"scrolledLastRow", 30, "/data", false, 18, {10, 343}, Hit::row(29)},
                      Probe{"leftOfCard", 30, "/data", false, 0, {-0.1, 50}, std::nullopt},
                      Probe{"rightEdge", 30, "/data", false, 0, {174, 50}, std::nullopt},
                      Probe{"bottomEdge", 30, "/data", false, 0, {10, 363}, std::nullopt},
                      Probe{"aboveCard", 30, "/data", false, 0, {10, -0.1}, std::nullopt},
                      Probe{
                          "shortListBottomPadding", 3, "/data", false, 0, {10, 105}, std::nullopt},
                      Probe{"shortListLastRow", 3, "/data", false, 0, {10, 104.9}, Hit::row(2)},
                      Probe{"rootTopPadding", 3, "/", false, 0, {10, 2}, std::nullopt},
                      Probe{"rootFirstRow", 3, "/", false, 0, {10, 5}, Hit::row(0)},
                      Probe{"detailTopPadding", 3, "/data", true, 0, {10, 2}, std::nullopt},
                      Probe{"detailFirstRow", 3, "/data", true, 0, {10, 5}, Hit::row(0)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CardTest, EmptySpaceBelowAShortListHitsNothing) {
  const auto card = makeCard(folderRows(3));
  card->setFrame({{0, 0}, {panelWidth, 300}});
  EXPECT_EQ(card->hit({10, 200}), std::nullopt);
}

TEST_F(CardTest, TargetsTheFolderAHitStandsFor) {
  auto rows = folderRows(2);
  rows.push_back(detailRows(1).front());
  const auto card = makeCard(rows);
  EXPECT_EQ(card->target(std::nullopt), std::nullopt);
  EXPECT_EQ(card->target(Hit::currentFolder()), Url::file("/data", true));
  EXPECT_EQ(card->target(Hit::row(1)), Url::file("/data/f1", true));
  EXPECT_EQ(card->target(Hit::row(2)), Url::file("/data", true));
  EXPECT_EQ(card->target(Hit::row(3)), std::nullopt) << "a hit taken before the rows changed";
}

struct Step {
  const char* name;
  int start;     // offset reached first, from 0 with 20 rows on a page of 12
  int rowsAfter; // rows then given to the card
  int step;
  int offset;
  bool moved;
};

void PrintTo(const Step& c, std::ostream* out) {
  *out << c.name;
}

class Scrolling : public CardTest, public ::testing::WithParamInterface<Step> {};

TEST_P(Scrolling, KeepsTheWindowWithinTheRows) {
  const Step& step = GetParam();
  const auto card = makeCard(folderRows(20), "/data", 2);
  card->scroll(step.start);
  ASSERT_EQ(card->offset(), step.start);
  card->rows = folderRows(step.rowsAfter);
  card->setSelected(4);
  owner->truncates.clear();

  card->scroll(step.step);

  EXPECT_EQ(card->offset(), step.offset);
  if (step.moved) {
    EXPECT_EQ(owner->truncates, std::vector<int>{3}) << "closes the cards deeper than depth 2";
    EXPECT_FALSE(card->selected());
  } else {
    EXPECT_TRUE(owner->truncates.empty());
    EXPECT_EQ(card->selected(), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, Scrolling,
                         ::testing::Values(Step{"upAtTheTopStays", 0, 20, -1, 0, false},
                                           Step{"oneDown", 3, 20, +1, 4, true},
                                           Step{"tenDownStopsAtTheEnd", 3, 20, +10, 8, true},
                                           Step{"downAtTheEndStays", 8, 20, +1, 8, false},
                                           Step{"farUpStopsAtTheTop", 3, 20, -10, 0, true},
                                           Step{"rowsShrankThenDown", 3, 5, +1, 0, true},
                                           Step{"rowsShrankThenUp", 3, 5, -1, 0, true},
                                           Step{"noRowsAtTheTop", 0, 0, +1, 0, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CardTest, WheelScrollsOneRowPerEventOnlyWhenScrollable) {
  const auto card = makeCard(folderRows(30));
  card->scrollWheel({-120});
  EXPECT_EQ(card->offset(), 1) << "a large delta still moves one row";
  card->scrollWheel({-0.5});
  EXPECT_EQ(card->offset(), 2);
  card->scrollWheel({0});
  EXPECT_EQ(card->offset(), 2);
  card->scrollWheel({3});
  EXPECT_EQ(card->offset(), 1);

  const auto small = makeCard(folderRows(3));
  small->scrollWheel({-1});
  EXPECT_EQ(small->offset(), 0);
  EXPECT_EQ(owner->truncates.size(), 3u);
}

TEST_F(CardTest, RedrawsOnlyWhenAHighlightChanges) {
  SimPanels panels(loop);
  const auto card = makeCard(folderRows(30));
  const auto panel = makeFloatingCard(panels, card, {{0, 0}, {panelWidth, 363}});
  auto& sim = static_cast<SimPanels::SimPanel&>(*panel);

  card->setSelected(2);
  card->setSelected(2);
  card->setOverCurrentFolder(true);
  card->setOverCurrentFolder(true);
  card->setActive(true);
  card->setActive(true);
  EXPECT_EQ(sim.redisplays(), 3u);

  card->scroll(1);
  EXPECT_EQ(sim.redisplays(), 4u);
  card->scroll(-5);
  card->scroll(-5);
  EXPECT_EQ(sim.redisplays(), 5u) << "a scroll that does not move draws nothing new";
}

} // namespace
} // namespace tallowmere::testing
