#include "cards/destinations_card.h"
#include "platform/sim/recording_canvas.h"
#include "platform/sim/sim_panels.h"
#include "tests/cards/card_fixture.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

using Text = RecordingCanvas::Text;
using Fill = RecordingCanvas::Fill;
using Stroke = RecordingCanvas::Stroke;

const Url folder = Url::file("/home/ann/Reference", true);

Row headingRow(const std::string& title) {
  Row row;
  row.title = title;
  row.heading = true;
  return row;
}

TEST(Kit, AHeadingIsASmallGreyBoldLabelOverAHairlineAndHighlightsAsAStripDoes) {
  RecordingCanvas canvas;
  heading(canvas, "Pinned", {{4, 5}, {166, 25}}, false);
  const auto texts = canvas.all<Text>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Pinned");
  EXPECT_EQ(texts[0].size, 11);
  EXPECT_EQ(texts[0].weight, FontWeight::semibold);
  EXPECT_EQ(texts[0].color, Color::lightGray());
  EXPECT_EQ(texts[0].rect.minX(), 12);
  EXPECT_EQ(canvas.all<Fill>(),
            (std::vector<Fill>{{{{10, 29}, {154, 0.5}}, 6, Color::white().withAlpha(0.26)}}));
  EXPECT_TRUE(canvas.all<Stroke>().empty());

  RecordingCanvas highlighted;
  heading(highlighted, "Pinned", {{4, 5}, {166, 25}}, true);
  EXPECT_EQ(highlighted.all<Fill>().front(), (Fill{{{4, 5}, {166, 25}}, 7, blue.withAlpha(0.2)}));
  EXPECT_EQ(highlighted.all<Stroke>(), (std::vector<Stroke>{{{{5, 6}, {164, 23}}, 6, 1.5, blue}}));
}

// The Destinations card: the pinning heading, a folder, another heading and a folder.
class Destinations : public CardTest {
protected:
  Destinations() {
    card = std::make_shared<DestinationsCard>(owner, loop);
    card->depth = 0;
    card->rows = std::vector<Row>{headingRow("Pinned"), folderRows(1).front(), headingRow("Recent"),
                                  folderRows(2, "/recent").back()};
    card->pinRow = 0;
    card->pin = [this](const Url& item) {
      pinned.push_back(item);
      return pinAnswer;
    };
    card->setFrame({{0, 0}, {panelWidth, card->panelHeight()}});
    panel = makeFloatingCard(panels, card, {{100, 100}, {panelWidth, card->panelHeight()}});
    panel->showWithoutActivating();
  }
  Point screen(int row) const {
    const Rect r = panel->rectToScreen(card->rowFrame(row));
    return {r.midX(), r.midY()};
  }
  SimDragContents carrying(const Url& item, DragOperationMask mask) const {
    return {1, true, mask, {item.text()}};
  }

  std::shared_ptr<DestinationsCard> card;
  SimPanels panels{loop};
  std::unique_ptr<Panel> panel;
  std::vector<Url> pinned;
  bool pinAnswer = true;
};

TEST_F(Destinations, HeadingsTakeNoStripAndOpenNothingAndFolderRowsDrawAsOnAnyCard) {
  EXPECT_EQ(card->stripHeight(), 0) << "no folder of its own";
  EXPECT_EQ(card->target(Destination::Hit::row(2)), std::nullopt);
  EXPECT_EQ(card->target(Destination::Hit::row(1)), folderRows(1).front().folder);
  RecordingCanvas canvas;
  card->draw(canvas, card->bounds());
  std::vector<std::string> titles;
  for (const auto& text : canvas.all<Text>())
    titles.push_back(text.text);
  EXPECT_EQ(titles, (std::vector<std::string>{"Pinned", "f0", "Recent", "f1"}));
  EXPECT_EQ(canvas.all<RecordingCanvas::Picture>().size(), 4u) << "two folder icons, two chevrons";

  // A drop on the other heading has no target: refused, the cascade closes.
  owner->offer = DragOperation::move;
  panels.beginDrag(carrying(folder, DragOperation::move | DragOperation::copy), screen(2));
  EXPECT_EQ(panels.offered(), DragOperation::none);
  EXPECT_FALSE(panels.drop());
  EXPECT_TRUE(pinned.empty());
  EXPECT_TRUE(owner->accepted.empty());
}

TEST_F(Destinations, ThePinningHeadingOffersACopyPinsTheItemAndFilesNothing) {
  owner->offer = DragOperation::generic;
  panels.beginDrag(carrying(folder, DragOperation::copy | DragOperation::move), screen(0));
  EXPECT_EQ(panels.offered(), DragOperation::copy) << "the folder stays where it is";
  EXPECT_EQ(card->selected(), 0) << "the heading lights up";
  ASSERT_FALSE(owner->hovers.empty());
  EXPECT_EQ(owner->hovers.back().hit, Destination::Hit::row(0));
  EXPECT_TRUE(panels.drop());
  EXPECT_EQ(pinned, std::vector<Url>{folder});
  EXPECT_TRUE(owner->accepted.empty());

  // A row below still files.
  panels.beginDrag(carrying(folder, DragOperation::copy | DragOperation::move), screen(1));
  EXPECT_EQ(panels.offered(), DragOperation::generic);
  EXPECT_TRUE(panels.drop());
  ASSERT_EQ(owner->accepted.size(), 1u);
  EXPECT_EQ(owner->accepted[0].destination, folderRows(1).front().folder);
  EXPECT_EQ(pinned.size(), 1u);
}

TEST_F(Destinations, APinIsRefusedWhereOnlyAMoveIsAllowedOrTheControllerRefuses) {
  owner->offer = DragOperation::move;
  panels.beginDrag(carrying(folder, DragOperation::move), screen(0));
  EXPECT_EQ(panels.offered(), DragOperation::none) << "the move key forces a move";
  EXPECT_FALSE(panels.drop());

  owner->offer = DragOperation::none;
  panels.beginDrag(carrying(folder, DragOperation::copy), screen(0));
  EXPECT_EQ(panels.offered(), DragOperation::none) << "busy, say";
  EXPECT_FALSE(panels.drop());

  owner->offer = DragOperation::copy;
  pinAnswer = false;
  const int closes = owner->closes;
  panels.beginDrag(carrying(folder, DragOperation::copy), screen(0));
  EXPECT_FALSE(panels.drop());
  EXPECT_GT(owner->closes, closes) << "a refused pin closes the cascade";
  EXPECT_EQ(pinned.size(), 1u) << "asked once, refused";
}

} // namespace
} // namespace tallowmere::testing
