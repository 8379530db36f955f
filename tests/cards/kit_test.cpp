#include "platform/desktop.h"
#include "platform/sim/recording_canvas.h"
#include "platform/sim/sim_panels.h"
#include "tests/cards/card_fixture.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

using Text = RecordingCanvas::Text;

struct Centring {
  const char* name;
  Rect in;
  double lineHeight;
  double y;
};

void PrintTo(const Centring& c, std::ostream* out) {
  *out << c.name;
}

class Label : public ::testing::TestWithParam<Centring> {};

TEST_P(Label, CentresTheLineOnAWholePointRoundingHalvesAwayFromZero) {
  const Centring& c = GetParam();
  RecordingCanvas canvas;
  canvas.lineHeight = [&](double, FontWeight) { return c.lineHeight; };
  label(canvas, "Projects", c.in, 12, false);
  ASSERT_EQ(canvas.commands().size(), 1u);
  EXPECT_EQ(canvas.all<Text>()[0].rect,
            (Rect{{c.in.minX(), c.y}, {c.in.size.width, c.lineHeight + 1}}));
}

INSTANTIATE_TEST_SUITE_P(Cards, Label,
                         ::testing::Values(Centring{"oddHeightHalfUp", {{3, 0}, {90, 25}}, 16, 5},
                                           Centring{"evenFit", {{3, 0}, {90, 25}}, 15, 5},
                                           Centring{"fraction", {{3, 10}, {90, 25}}, 15.125, 15},
                                           Centring{"negativeHalf", {{3, -20}, {90, 25}}, 16, -16}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Kit, LabelDefaultsToThirteenPointsInWhiteAndBoldIsSemibold) {
  RecordingCanvas canvas;
  label(canvas, "A", {{0, 0}, {50, 25}}, true);
  label(canvas, "B", {{0, 0}, {50, 25}}, 11, false, blue);
  const auto texts = canvas.all<Text>();
  EXPECT_EQ(texts[0].size, 13);
  EXPECT_EQ(texts[0].weight, FontWeight::semibold);
  EXPECT_EQ(texts[0].color, Color::white());
  EXPECT_EQ(texts[1].size, 11);
  EXPECT_EQ(texts[1].weight, FontWeight::regular);
  EXPECT_EQ(texts[1].color, blue);
}

TEST(Kit, ATrailingLabelEndsAtTheRightEdgeAndAWideOneFillsTheRectangle) {
  RecordingCanvas canvas; // 0.6 of the size per letter
  trailingLabel(canvas, "Move", {{100, 0}, {50, 25}}, 10, blue);
  trailingLabel(canvas, "A much longer text", {{100, 0}, {50, 25}}, 10, blue);
  const auto texts = canvas.all<Text>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], (Text{"Move", {{126, 6}, {24, 14}}, 10, FontWeight::regular, blue}));
  EXPECT_EQ(texts[1].rect, (Rect{{100, 6}, {50, 14}}));
}

TEST(Kit, PaintFillsWithRadiusSixUnlessTold) {
  RecordingCanvas canvas;
  paint(canvas, {{1, 2}, {3, 4}}, blue);
  paint(canvas, {{1, 2}, {3, 4}}, blue, 7);
  EXPECT_EQ(canvas.all<RecordingCanvas::Fill>(),
            (std::vector<RecordingCanvas::Fill>{{{{1, 2}, {3, 4}}, 6, blue},
                                                {{{1, 2}, {3, 4}}, 7, blue}}));
}

TEST(Kit, IconDrawsIntoTheSquareAroundTheCentreAndNothingWithoutImage) {
  RecordingCanvas canvas;
  icon(canvas, std::nullopt, 12, 40, 16);
  EXPECT_TRUE(canvas.commands().empty());
  const Image folder = Image::forContentType(ContentType::folder);
  icon(canvas, folder, 12, 40, 16);
  icon(canvas, folder, 150, 40, 10, 0.5);
  EXPECT_EQ(canvas.all<RecordingCanvas::Picture>(),
            (std::vector<RecordingCanvas::Picture>{{folder, {{12, 32}, {16, 16}}, 1},
                                                   {folder, {{150, 35}, {10, 10}}, 0.5}}));
}

TEST(Kit, ImagesOfFilesNameTheirPathAndWhetherTheyAreFolders) {
  const Image file = Image::forFile(Url::file("/data/a.pdf"));
  const Image folder = Image::forFile(Url::file("/data/b", true));
  EXPECT_EQ(file.kind(), Image::Kind::file);
  EXPECT_EQ(file.name(), "/data/a.pdf");
  EXPECT_FALSE(file.directory());
  EXPECT_TRUE(folder.directory());
}

class FloatingCards : public CardTest {
protected:
  SimPanels panels{loop};
};

TEST_F(FloatingCards, ADestinationFloatsNonActivatingOnADarkRoundedBackdropAndTakesFileURLs) {
  const auto card = makeCard(folderRows(3));
  const auto panel = makeFloatingCard(panels, card, {{300, 200}, {panelWidth, 110}});
  const auto& sim = static_cast<SimPanels::SimPanel&>(*panel);

  PanelSettings expected;
  expected.borderless = true;
  expected.nonActivating = true;
  expected.level = WindowLevel::floating;
  expected.allSpaces = true;
  expected.ignoresCycle = true;
  expected.fullScreenAuxiliary = true;
  expected.hidesOnDeactivate = false;
  expected.shadow = true;
  expected.clearBackground = true;
  expected.backdrop = Backdrop{12};
  expected.dropTypes = {std::string(DragType::fileURL)};
  EXPECT_EQ(sim.settings(), expected);

  EXPECT_FALSE(sim.visible()) << "the controller shows it";
  EXPECT_EQ(sim.view(), card);
  EXPECT_EQ(card->window(), panel.get());
  EXPECT_EQ(card->frame(), (Rect{{0, 0}, {panelWidth, 110}}));
  EXPECT_TRUE(card->acceptsFirstMouse());
}

TEST_F(FloatingCards, APlainCardHasNeitherBackdropNorDropTypes) {
  const auto card = std::make_shared<Card>(owner);
  const auto panel = makeFloatingCard(panels, card, {{0, 0}, {100, 50}});
  const auto& settings = static_cast<SimPanels::SimPanel&>(*panel).settings();
  EXPECT_TRUE(settings.nonActivating);
  EXPECT_FALSE(settings.backdrop);
  EXPECT_TRUE(settings.dropTypes.empty());
}

TEST_F(FloatingCards, TheViewFollowsThePanelAndLosesItsWindowWithIt) {
  const auto card = makeCard(folderRows(30));
  auto panel = makeFloatingCard(panels, card, {{300, 200}, {panelWidth, 35}});
  panel->setFrame({{300, 100}, {panelWidth, 363}}, true);
  EXPECT_EQ(card->frame(), (Rect{{0, 0}, {panelWidth, 363}}));
  // Row 0 of the flipped card, 44 below the top edge at 463, in screen coordinates.
  EXPECT_EQ(panel->rectToScreen(card->rowFrame(0)), (Rect{{304, 394}, {panelWidth - 8, 25}}));

  panel.reset();
  EXPECT_EQ(card->window(), nullptr);
  card->setSelected(1); // no panel to tell
  EXPECT_TRUE(panels.panels().empty());
}

} // namespace
} // namespace tallowmere::testing
