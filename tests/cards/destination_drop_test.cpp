#include "platform/sim/sim_panels.h"
#include "tests/cards/card_fixture.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

using Hit = Destination::Hit;

const Url item = Url::file("/home/ann/report.pdf");

// A drag handed straight to the card, its location already in the card's coordinates.
class StubDrag final : public DragInfo {
public:
  explicit StubDrag(Point at, std::vector<Url> urls = {item}) : at_(at), urls_(std::move(urls)) {}
  Point draggingLocation() const override { return at_; }
  Point convertToView(Point p) const override { return p; }
  std::size_t itemCount() const override { return urls_.size(); }
  bool offersFileURL() const override { return !urls_.empty(); }
  DragOperationMask sourceOperationMask() const override { return DragOperation::move; }
  std::vector<Url> readFileURLs() override { return urls_; }

private:
  Point at_;
  std::vector<Url> urls_;
};

// Cards in sim panels at (100, 100) on the screen, with a drag moved over them.
class Dropping : public CardTest {
protected:
  std::shared_ptr<Destination> show(std::vector<Row> rows, const std::string& path = "/data") {
    auto card = makeCard(std::move(rows), path);
    panel = makeFloatingCard(panels, card, {{100, 100}, {panelWidth, card->panelHeight()}});
    panel->showWithoutActivating();
    return card;
  }
  // The screen point of a point of the card.
  Point screen(Point inCard) const {
    const Rect frame = panel->frame();
    return {frame.minX() + inCard.x, frame.maxY() - inCard.y};
  }
  SimDragContents oneFile() const { return {1, true, DragOperation::move, {item.text()}}; }

  SimPanels panels{loop};
  std::unique_ptr<Panel> panel;
};

TEST_F(Dropping, OffersTheControllersOperationOverRowsAndStrip) {
  const auto card = show(folderRows(3));
  owner->offer = DragOperation::copy;

  panels.beginDrag(oneFile(), screen({50, 40}));
  EXPECT_EQ(panels.offered(), DragOperation::copy);
  panels.moveDrag(screen({50, 10}));
  EXPECT_EQ(panels.offered(), DragOperation::copy);
  panels.moveDrag(screen({50, 27}));
  EXPECT_EQ(panels.offered(), DragOperation::none) << "the band under the strip has no target";

  ASSERT_EQ(owner->hovers.size(), 3u);
  EXPECT_EQ(owner->hovers[0].card, card.get());
  EXPECT_EQ(owner->hovers[0].hit, Hit::row(0));
  EXPECT_EQ(owner->hovers[1].hit, Hit::currentFolder());
  EXPECT_EQ(owner->hovers[2].hit, std::nullopt);
}

TEST_F(Dropping, ARestingPointerInTheBottomBandScrollsToTheEnd) {
  const auto card = show(folderRows(30));
  std::vector<double> scrolledAt;
  card->setSelected(3);

  panels.beginDrag(oneFile(), screen({50, 350}));
  EXPECT_EQ(card->offset(), 1) << "the first update scrolls at once";
  EXPECT_FALSE(card->selected());
  scrolledAt.push_back(loop.uptime());
  for (int i = 0; i < 1000 && card->offset() < 18; ++i) {
    const int before = card->offset();
    loop.advance(0.01);
    if (card->offset() != before) scrolledAt.push_back(loop.uptime());
  }
  EXPECT_EQ(card->offset(), 18);
  loop.advance(2);
  EXPECT_EQ(card->offset(), 18) << "stops at the end";

  EXPECT_EQ(owner->truncates, std::vector<int>(18, 1)) << "each row scrolled closes deeper cards";
  for (std::size_t i = 1; i < scrolledAt.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "scroll " << i);
    const double gap = scrolledAt[i] - scrolledAt[i - 1];
    EXPECT_GT(gap, Destination::autoScrollInterval);
    EXPECT_LT(gap, Destination::autoScrollInterval + SimPanels::periodicInterval + 0.011);
  }
  EXPECT_GT(owner->hovers.size(), 18u);
  for (const auto& hover : owner->hovers)
    EXPECT_EQ(hover.hit, std::nullopt);
}

TEST_F(Dropping, ARestingPointerInTheBandUnderTheStripScrollsUp) {
  const auto card = show(folderRows(30));
  card->scroll(18);
  owner->truncates.clear();

  panels.beginDrag(oneFile(), screen({50, 30}));
  loop.advance(5);
  EXPECT_EQ(card->offset(), 0);
  EXPECT_EQ(owner->truncates.size(), 18u);
}

TEST_F(Dropping, ScrollsNoFasterThanTheIntervalWhenUpdatesCrowd) {
  const auto card = makeCard(folderRows(30));
  StubDrag band({50, 350});
  card->draggingUpdated(band);
  EXPECT_EQ(card->offset(), 1);
  loop.advance(Destination::autoScrollInterval);
  card->draggingUpdated(band);
  EXPECT_EQ(card->offset(), 1) << "exactly the interval is not more than it";
  loop.advance(0.001);
  card->draggingUpdated(band);
  EXPECT_EQ(card->offset(), 2);
  EXPECT_EQ(card->lastScroll(), loop.uptime());

  StubDrag row({50, 100});
  loop.advance(1);
  card->draggingUpdated(row);
  EXPECT_EQ(card->offset(), 2) << "over a row it does not scroll";
}

TEST_F(Dropping, ARefusedDragGetsNoHoverAndNoScrolling) {
  const auto card = show(folderRows(30));
  owner->offer = DragOperation::none;

  panels.beginDrag(oneFile(), screen({50, 350}));
  loop.advance(1);
  EXPECT_EQ(panels.offered(), DragOperation::none);
  EXPECT_TRUE(owner->hovers.empty());
  EXPECT_EQ(card->offset(), 0);
  EXPECT_TRUE(owner->truncates.empty());

  EXPECT_FALSE(panels.drop());
  EXPECT_TRUE(owner->accepted.empty());
  EXPECT_EQ(owner->closes, 1) << "the drag ended without an accepted drop";
}

TEST_F(Dropping, TheRootFolderIsNeverOffered) {
  const auto card = show(detailRows(3, "/"), "/");
  panels.beginDrag(oneFile(), screen({50, 10}));
  EXPECT_EQ(panels.offered(), DragOperation::none);
  ASSERT_EQ(owner->hovers.size(), 1u);
  EXPECT_EQ(owner->hovers[0].hit, Hit::row(0)) << "the controller still hears of the row";

  StubDrag onRow({50, 10});
  EXPECT_FALSE(card->prepareForDragOperation(onRow));
  EXPECT_FALSE(card->performDragOperation(onRow));
  EXPECT_TRUE(owner->accepted.empty());
}

TEST_F(Dropping, ADropOnARowHandsTheOneFileToTheController) {
  const auto card = show(folderRows(3));
  owner->offer = DragOperation::generic;

  panels.beginDrag(oneFile(), screen({50, 60}));
  owner->operations = 0;
  EXPECT_TRUE(panels.drop());

  ASSERT_EQ(owner->accepted.size(), 1u);
  EXPECT_EQ(owner->accepted[0].item, item);
  EXPECT_EQ(owner->accepted[0].destination, Url::file("/data/f1", true));
  EXPECT_EQ(owner->accepted[0].operation, DragOperation::generic);
  EXPECT_EQ(owner->operations, 3) << "asked in prepare and twice in perform";
  EXPECT_EQ(owner->closes, 0) << "an accepted drop leaves the closing to the controller";
}

TEST_F(Dropping, ADropOnTheStripFilesIntoTheCardsFolder) {
  const auto card = show(folderRows(3));
  panels.beginDrag(oneFile(), screen({50, 10}));
  EXPECT_TRUE(panels.drop());
  ASSERT_EQ(owner->accepted.size(), 1u);
  EXPECT_EQ(owner->accepted[0].destination, Url::file("/data", true));
}

struct Carried {
  const char* name;
  std::vector<Url> urls;
};

void PrintTo(const Carried& c, std::ostream* out) {
  *out << c.name;
}

class DragContents : public Dropping, public ::testing::WithParamInterface<Carried> {};

TEST_P(DragContents, AnythingButOneFileURLIsRefusedAndClosesTheCascade) {
  const auto card = show(folderRows(3));
  StubDrag drag({50, 60}, GetParam().urls);
  EXPECT_FALSE(card->performDragOperation(drag));
  EXPECT_TRUE(owner->accepted.empty());
  EXPECT_EQ(owner->closes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, DragContents,
    ::testing::Values(Carried{"none", {}}, Carried{"two", {item, Url::file("/home/ann/notes.txt")}},
                      Carried{"notAFileURL", {*Url::parse("https://example.com/a.pdf")}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Dropping, ADraggedAddressThatCouldNameAnotherFileIsRefused) {
  show(folderRows(3));
  for (const char* entry :
       {"file:///home/ann/a%00b", "file://elsewhere/home/ann/a", "file:///home/ann/a%2Fb",
        "file:///home/ann/b/../a", "file:///home/ann/a?b"}) {
    SCOPED_TRACE(entry);
    panels.beginDrag({1, true, DragOperation::move, {entry}}, screen({50, 60}));
    EXPECT_FALSE(panels.drop()) << entry;
  }
  EXPECT_TRUE(owner->accepted.empty());

  panels.beginDrag({1, true, DragOperation::move, {"file://localhost/home/ann/a"}},
                   screen({50, 60}));
  EXPECT_TRUE(panels.drop());
  ASSERT_EQ(owner->accepted.size(), 1u);
  EXPECT_EQ(owner->accepted[0].item, Url::file("/home/ann/a"));
}

TEST_F(Dropping, ADropWithoutTargetOrOperationClosesTheCascade) {
  const auto card = show(folderRows(30));
  StubDrag band({50, 30});
  EXPECT_FALSE(card->prepareForDragOperation(band));
  EXPECT_FALSE(card->performDragOperation(band));
  EXPECT_EQ(owner->closes, 1);

  StubDrag row({50, 60});
  EXPECT_TRUE(card->prepareForDragOperation(row));
  owner->offer = DragOperation::none;
  EXPECT_FALSE(card->prepareForDragOperation(row));
  EXPECT_FALSE(card->performDragOperation(row));
  EXPECT_EQ(owner->closes, 2);
  EXPECT_TRUE(owner->accepted.empty());
}

TEST_F(Dropping, ADropInTheBandIsNotPerformedAndTheEndClosesTheCascade) {
  show(folderRows(30));
  panels.beginDrag(oneFile(), screen({50, 30}));
  EXPECT_FALSE(panels.drop());
  EXPECT_TRUE(owner->accepted.empty());
  EXPECT_EQ(owner->exits.size(), 1u);
  EXPECT_EQ(owner->closes, 1);
}

struct Ending {
  const char* name;
  bool acceptAnswer;
  int closes;
};

void PrintTo(const Ending& c, std::ostream* out) {
  *out << c.name;
}

class Endings : public Dropping, public ::testing::WithParamInterface<Ending> {};

TEST_P(Endings, TheDragsEndClosesOnlyWhenNothingWasAccepted) {
  show(folderRows(3));
  owner->acceptAnswer = GetParam().acceptAnswer;
  panels.beginDrag(oneFile(), screen({50, 60}));
  EXPECT_EQ(panels.drop(), GetParam().acceptAnswer);
  EXPECT_EQ(owner->accepted.size(), 1u);
  EXPECT_EQ(owner->closes, GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Cards, Endings,
                         ::testing::Values(Ending{"accepted", true, 0},
                                           Ending{"refusedByTheController", false, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Dropping, LeavingTheCardTellsTheController) {
  const auto card = show(folderRows(3));
  panels.beginDrag(oneFile(), screen({50, 60}));
  panels.moveDrag(screen({-20, 60}));
  ASSERT_EQ(owner->exits.size(), 1u);
  EXPECT_EQ(owner->exits[0], card.get());
  const auto hovers = owner->hovers.size();
  loop.advance(1);
  EXPECT_EQ(owner->hovers.size(), hovers) << "no updates once outside";
}

TEST_F(Dropping, ACardWhoseControllerIsGoneRefusesQuietly) {
  const auto card = show(folderRows(30));
  owner.reset();
  StubDrag band({50, 350});
  EXPECT_EQ(card->draggingUpdated(band), DragOperation::none);
  EXPECT_EQ(card->offset(), 0);
  EXPECT_FALSE(card->prepareForDragOperation(band));
  EXPECT_FALSE(card->performDragOperation(band));
  card->draggingExited(band);
  card->draggingEnded(band);
  card->scroll(2);
  EXPECT_EQ(card->offset(), 2);
}

// The controller drops the card's panel, and with it its last hold on the card, inside the
// drop; the panel keeps the card alive until the callback returns.
TEST_F(Dropping, SurvivesAControllerThatDropsTheCardDuringTheDrop) {
  struct Closing final : CardOwner {
    DragOperationMask operation(DragInfo&) override { return DragOperation::move; }
    void hover(Destination&, std::optional<Destination::Hit>) override {}
    void exit(Destination&) override {}
    bool accept(const Url&, const Url&, DragOperationMask) override {
      card.reset();
      panel.reset();
      return true;
    }
    void closeTree() override {}
    bool completed() const override { return true; }
    void truncate(int) override {}
    std::shared_ptr<Destination> card;
    std::unique_ptr<Panel> panel;
  };
  const auto closing = std::make_shared<Closing>();
  closing->card = std::make_shared<Destination>(closing, loop);
  closing->card->folder = Url::file("/data", true);
  closing->card->rows = folderRows(3);
  closing->panel = makeFloatingCard(panels, closing->card, {{100, 100}, {panelWidth, 110}});
  closing->panel->showWithoutActivating();
  const std::weak_ptr<Destination> weak = closing->card;

  panels.beginDrag(oneFile(), {150, 170});
  EXPECT_TRUE(panels.drop());
  EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace tallowmere::testing
