#include "platform/sim/recording_canvas.h"
#include "tests/cards/card_fixture.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

using Text = RecordingCanvas::Text;
using Fill = RecordingCanvas::Fill;
using Stroke = RecordingCanvas::Stroke;
using Picture = RecordingCanvas::Picture;

constexpr Color white = Color::white();
const Image chevron = Image::symbol("chevron.right", Color::white());

class Drawing : public CardTest {
protected:
  RecordingCanvas& draw(Destination& card) {
    canvas.clear();
    card.draw(canvas, card.bounds());
    return canvas;
  }
  template <typename T> std::vector<T> drawn(Destination& card) {
    return draw(card).template all<T>();
  }

  RecordingCanvas canvas; // lines are size + 3 high
};

// The whole display list of a small card, in painting order.
TEST_F(Drawing, PaintsStripRowsAndTextsInOrder) {
  auto rows = folderRows(2);
  rows[1].date = "Now";
  const auto card = makeCard(rows);
  card->setOverCurrentFolder(true);
  card->setSelected(0);

  const std::vector<RecordingCanvas::Command> expected{
      Fill{{{4, 4}, {166, 21}}, 7, blue.withAlpha(0.2)},
      Stroke{{{5, 5}, {164, 19}}, 6, 1.5, blue},
      Fill{{{10, 26}, {154, 0.5}}, 6, white.withAlpha(0.26)},
      // Row 0 at y 30: selected.
      Fill{{{4, 30}, {166, 25}}, 7, blue},
      Picture{card->folderIcon, {{12, 34.5}, {16, 16}}, 1},
      Text{"f0", {{34, 35}, {116, 17}}, 13, FontWeight::regular, white},
      Picture{chevron, {{154, 37.5}, {10, 10}}, 0.86},
      // Row 1 at y 55, with a date.
      Picture{card->folderIcon, {{12, 59.5}, {16, 16}}, 1},
      Text{"f1", {{34, 60}, {116, 17}}, 13, FontWeight::regular, white},
      Text{"Now", {{128, 61}, {42, 15}}, 11, FontWeight::regular, Color::lightGray()},
      Picture{chevron, {{154, 62.5}, {10, 10}}, 0.53},
  };
  EXPECT_EQ(draw(*card).commands(), expected);
}

TEST_F(Drawing, StripIsAHairlineUntilTheDragIsOverIt) {
  const auto card = makeCard(folderRows(3));
  EXPECT_EQ(drawn<Fill>(*card),
            (std::vector<Fill>{{{{10, 26}, {154, 0.5}}, 6, white.withAlpha(0.26)}}));
  EXPECT_TRUE(drawn<Stroke>(*card).empty());

  const auto root = makeCard(folderRows(3, ""), "/");
  root->setOverCurrentFolder(true);
  EXPECT_TRUE(drawn<Fill>(*root).empty()) << "no strip, no hairline, no highlight";
}

TEST_F(Drawing, ScrollMarksShowWhereMoreRowsAre) {
  const auto card = makeCard(folderRows(30));
  const Text up{"⌃", {{82, 30}, {24, 17}}, 13, FontWeight::semibold, white};
  const Text down{"⌄", {{82, 342}, {24, 17}}, 13, FontWeight::semibold, white};
  auto marks = [&] {
    std::vector<Text> out;
    for (const auto& text : drawn<Text>(*card))
      if (text.text == "⌃" || text.text == "⌄") out.push_back(text);
    return out;
  };
  EXPECT_EQ(marks(), std::vector<Text>{down});
  card->scroll(3);
  EXPECT_EQ(marks(), (std::vector<Text>{up, down}));
  card->scroll(20);
  EXPECT_EQ(marks(), std::vector<Text>{up});

  const auto small = makeCard(folderRows(3));
  for (const auto& text : drawn<Text>(*small)) {
    SCOPED_TRACE(text.text);
    EXPECT_NE(text.text, "⌄");
  }
}

TEST_F(Drawing, DrawsOnlyThePageFromTheOffset) {
  const auto card = makeCard(folderRows(30));
  card->scroll(5);
  const auto pictures = drawn<Picture>(*card);
  ASSERT_EQ(pictures.size(), 24u) << "12 icons and 12 chevrons";
  EXPECT_EQ(pictures.front().square, (Rect{{12, 48.5}, {16, 16}}));
  const auto texts = drawn<Text>(*card);
  EXPECT_EQ(texts[2].text, "f5");
  EXPECT_EQ(texts.back().text, "f16");
}

struct Selection {
  const char* name;
  bool detail;
  bool completed;
  Color fill;
};

void PrintTo(const Selection& c, std::ostream* out) {
  *out << c.name;
}

class SelectionFill : public Drawing, public ::testing::WithParamInterface<Selection> {};

TEST_P(SelectionFill, TurnsFaintOnceTheDropIsAcceptedExceptOnFileRows) {
  const Selection& s = GetParam();
  const auto card = makeCard(s.detail ? detailRows(3) : folderRows(3));
  card->setSelected(1);
  owner->done = s.completed;
  const Rect row = card->rowFrame(1);
  std::vector<Fill> fills;
  for (const auto& fill : drawn<Fill>(*card))
    if (fill.rect == row) fills.push_back(fill);
  EXPECT_EQ(fills, (std::vector<Fill>{{row, 7, s.fill}}));
}

INSTANTIATE_TEST_SUITE_P(Cards, SelectionFill,
                         ::testing::Values(Selection{"folderRow", false, false, blue},
                                           Selection{"folderRowAccepted", false, true,
                                                     white.withAlpha(0.15)},
                                           Selection{"fileRow", true, false, blue},
                                           Selection{"fileRowAccepted", true, true, blue}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Drawing, FileRowsShowTheirPictureTitleAndDateWithoutChevron) {
  auto rows = detailRows(3);
  rows[0].date = "Now";
  rows[0].picture = Image::forFile(Url::file("/data/report.pdf"));
  const auto card = makeCard(rows);
  card->setSelected(0);

  // Rows at y 5, 30, 55; no strip.
  EXPECT_EQ(drawn<Picture>(*card),
            (std::vector<Picture>{{*rows[0].picture, {{12, 9.5}, {16, 16}}, 1},
                                  {card->documentIcon, {{12, 34.5}, {16, 16}}, 1},
                                  {card->documentIcon, {{12, 59.5}, {16, 16}}, 1}}));
  const auto texts = drawn<Text>(*card);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], (Text{"d0.txt", {{34, 10}, {86, 16}}, 12, FontWeight::regular, white}));
  EXPECT_EQ(texts[1], (Text{"Now", {{128, 11}, {42, 15}}, 11, FontWeight::regular, white}))
      << "the date of a selected row is white";
  EXPECT_EQ(texts[2], (Text{"d1.txt", {{34, 35}, {127, 16}}, 12, FontWeight::regular, white}));
}

// What a release would do: right-aligned before a folder row's chevron, at a file row's right
// end; a refused one dims the row and turns its selection faint.
TEST_F(Drawing, TheOutcomeColumnEndsTheRowAndARefusedOneDimsIt) {
  auto rows = folderRows(3);
  rows[0].outcome = RowOutcome{"Move", false};
  rows[1].outcome = RowOutcome{"Exists", true};
  const auto card = makeCard(rows);
  card->setSelected(1);
  // The recording canvas measures 0.6 of the size per letter: "Move" is 26.4 wide.
  const Text move{
      "Move", {{150 - 26.4, 36}, {26.4, 15}}, 11, FontWeight::regular, Color::lightGray()};
  const Text exists{"Exists",
                    {{150 - 6 * 0.6 * 11, 61}, {6 * 0.6 * 11, 15}},
                    11,
                    FontWeight::regular,
                    white.withAlpha(0.4)};
  const auto texts = drawn<Text>(*card);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], (Text{"f0", {{34, 35}, {60, 17}}, 13, FontWeight::regular, white}))
      << "the title makes room for the column";
  EXPECT_EQ(texts[1], move);
  EXPECT_EQ(texts[2],
            (Text{"f1", {{34, 60}, {60, 17}}, 13, FontWeight::regular, white.withAlpha(0.4)}));
  EXPECT_EQ(texts[3], exists);
  EXPECT_EQ(texts[4].rect.size.width, 116) << "a row without one keeps its title's width";

  const Rect refused = card->rowFrame(1);
  const auto pictures = drawn<Picture>(*card);
  EXPECT_EQ(pictures[2], (Picture{card->folderIcon, {{12, 59.5}, {16, 16}}, 0.4}));
  EXPECT_EQ(pictures[3], (Picture{chevron, {{154, 62.5}, {10, 10}}, 0.86 * 0.4}));
  EXPECT_EQ(drawn<Fill>(*card)[1], (Fill{refused, 7, white.withAlpha(0.15)}));
}

TEST_F(Drawing, OnAFileRowTheOutcomeStandsWhereADateWouldAndADateWins) {
  auto rows = detailRows(3);
  rows[0].outcome = RowOutcome{"Copy", false};
  rows[1].outcome = RowOutcome{"Move", false};
  rows[1].date = "Now";
  const auto card = makeCard(rows);
  const auto texts = drawn<Text>(*card);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].rect, (Rect{{34, 10}, {71, 16}}));
  EXPECT_EQ(
      texts[1],
      (Text{"Copy", {{170 - 26.4, 11}, {26.4, 15}}, 11, FontWeight::regular, Color::lightGray()}));
  EXPECT_EQ(texts[3].text, "Now");

  owner->done = true;
  for (const auto& text : drawn<Text>(*card))
    EXPECT_NE(text.text, "Copy") << "once the drop is taken, no preview";
}

TEST_F(Drawing, PictureReplacesTheFolderIcon) {
  auto rows = folderRows(1);
  rows[0].picture = Image::forContentType("inode/mount-point");
  const auto card = makeCard(rows);
  EXPECT_EQ(drawn<Picture>(*card).front().image, *rows[0].picture);
}

struct Border {
  const char* name;
  bool detail;
  bool active;
  bool completed;
  bool drawn;
};

void PrintTo(const Border& c, std::ostream* out) {
  *out << c.name;
}

class CardBorder : public Drawing, public ::testing::WithParamInterface<Border> {};

TEST_P(CardBorder, MarksAnActiveCardOfFilesUntilTheDropIsAccepted) {
  const Border& b = GetParam();
  const auto card = makeCard(b.detail ? detailRows(3) : folderRows(3));
  card->setActive(b.active);
  owner->done = b.completed;
  const auto strokes = drawn<Stroke>(*card);
  if (b.drawn)
    EXPECT_EQ(strokes, (std::vector<Stroke>{{{{2, 2}, {170, 81}}, 10, 2, blue}}));
  else
    EXPECT_TRUE(strokes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cards, CardBorder,
                         ::testing::Values(Border{"activeFileCard", true, true, false, true},
                                           Border{"inactiveFileCard", true, false, false, false},
                                           Border{"acceptedFileCard", true, true, true, false},
                                           Border{"activeFolderCard", false, true, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Drawing, WithoutItsControllerDrawsAsBeforeAnyDrop) {
  const auto card = makeCard(folderRows(2));
  card->setSelected(0);
  owner.reset();
  EXPECT_EQ(drawn<Fill>(*card)[1].color, blue);
}

} // namespace
} // namespace tallowmere::testing
