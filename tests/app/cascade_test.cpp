#include "cards/kit.h"
#include "platform/sim/recording_canvas.h"
#include "tests/app/app_fixture.h"

namespace tallowmere::testing {
namespace {

constexpr auto closed = tallowmere::Cascade::State::closed;

class Cascade : public AppTest {
protected:
  void SetUp() override {
    root = tree_("root", {"Clients", "Archive", "Notes"});
    tree_("root/Clients", {"Juniper", "Northwind"});
    tree_("root/Clients/Juniper", {"2025", "2026"});
    tree_("root/Clients/Juniper/2026", {"Invoices", "Receipts"});
    tree_("root/Clients/Juniper/2026/Invoices", {"a.txt"});
    tree_("root/Clients/Northwind", {"x.txt"});
    tree_("root/Archive", {"old.txt"});
    tree_("root/Notes", {"n.txt"});
    launch();
  }
  std::size_t cards() const { return app->cascade().views().size(); }
  bool shown(std::size_t depth) const {
    return static_cast<SimPanels::SimPanel*>(app->cascade().panels().at(depth).get())->visible();
  }
  Url root = Url::file("/");
};

TEST_F(Cascade, TheFirstCardOpensBesideThePointerOnTheRoomierSide) {
  const struct {
    Point at;
    double x;
    double top;
  } cases[] = {
      {{1000, 500}, 1000 - 23 - 174, 524}, // right half: to the left of the pointer
      {{400, 500}, 400 + 23, 524},         // left half: to the right
      {{720, 500}, 720 + 23, 524},         // the centre line opens rightward
      {{400, 870}, 400 + 23, 875 - 4},     // the top margin wins over the lift
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "opened at " << c.at.x << ", " << c.at.y);
    openAt(root, c.at);
    ASSERT_EQ(cards(), 1u);
    EXPECT_TRUE(shown(0));
    EXPECT_EQ(frameOf(0).minX(), c.x) << c.at.x;
    EXPECT_EQ(frameOf(0).maxY(), c.top) << c.at.y;
    EXPECT_EQ(frameOf(0).size.width, panelWidth);
    EXPECT_EQ(frameOf(0).size.height, card(0).panelHeight());
    EXPECT_EQ(diagnostics(), "Showing folder level 1");
    desktop.release();
    app->cascade().closeTree();
  }
}

TEST_F(Cascade, DeeperCardsStandBesideTheirRowAndFlipAtTheEdge) {
  openAt(root, {600, 500}); // rightward
  dwellOn(0, 1);            // Clients (rows: Archive, Clients, Notes)
  ASSERT_EQ(cards(), 2u);
  const Rect row = rowOnScreen(0, 1);
  EXPECT_EQ(frameOf(1).minX(), row.maxX() + 2);
  EXPECT_EQ(frameOf(1).maxY(), row.maxY() + 4);
  EXPECT_EQ(diagnostics(), "Showing folder level 2");

  // A narrow screen: the third card has no room on the right and flips to the left, and
  // the fourth keeps the new side although the right would have room again.
  app->cascade().closeTree();
  desktop.setScreens({{{{0, 0}, {800, 900}}, {{0, 0}, {800, 875}}}});
  openAt(root, {300, 500});
  dwellOn(0, 1);
  EXPECT_FALSE(app->cascade().leftward());
  dwellOn(1, 0); // Juniper: 499 + 174 + 2 + 174 would pass 800
  ASSERT_EQ(cards(), 3u);
  EXPECT_TRUE(app->cascade().leftward());
  EXPECT_EQ(frameOf(2).maxX(), rowOnScreen(1, 0).minX() - 2);
  dwellOn(2, 1); // 2026
  ASSERT_EQ(cards(), 4u);
  EXPECT_TRUE(app->cascade().leftward());
  EXPECT_EQ(frameOf(3).maxX(), rowOnScreen(2, 1).minX() - 2);
  dwellOn(3, 0); // Invoices, a folder of files: no room on the left, so back to the right
  ASSERT_EQ(cards(), 5u);
  EXPECT_FALSE(app->cascade().leftward());
  EXPECT_EQ(frameOf(4).minX(), rowOnScreen(3, 0).maxX() + 2);
  EXPECT_EQ(frameOf(4).size.width, 222) << "a file card grows away from its row";
  EXPECT_EQ(diagnostics(), "Showing folder level 5");
}

TEST_F(Cascade, NoRoomMeansNoCardButTheWatcherStillCloses) {
  desktop.setScreens({{{{0, 0}, {150, 900}}, {{0, 0}, {150, 875}}}});
  openAt(root, {75, 500});
  EXPECT_EQ(cards(), 0u);
  EXPECT_NE(app->cascade().state(), closed);
  desktop.release();
  loop.advance(0.45);
  EXPECT_EQ(app->cascade().state(), closed);
}

TEST_F(Cascade, PagesFollowTheScreenHeight) {
  const struct {
    double height;
    int page;
  } cases[] = {{875, 14}, {300, 9}, {120, 2}, {48 + 25 + 25 * 5 + 24, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "a screen of height " << c.height);
    desktop.setScreens({{{{0, 0}, {1440, c.height}}, {{0, 0}, {1440, c.height}}}});
    openAt(root, {400, c.height / 2});
    ASSERT_EQ(cards(), 1u) << c.height;
    EXPECT_EQ(card(0).page, c.page) << c.height;
    desktop.release();
    app->cascade().closeTree();
  }
}

TEST_F(Cascade, AFolderOfFilesShowsSevenFileRowsInAWiderCard) {
  const Url files =
      tree_("files", {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt", "7.txt", "8.txt"});
  openAt(files, {1000, 500});
  ASSERT_EQ(cards(), 1u);
  EXPECT_EQ(card(0).rows.size(), 7u);
  EXPECT_TRUE(card(0).rows[0].detail);
  EXPECT_EQ(card(0).rows[0].folder->path(), files.path());
  EXPECT_EQ(frameOf(0).size.width, 222);
  EXPECT_EQ(frameOf(0).maxX(), 1000 - 23);
  app->cascade().closeTree();

  // Little room on the right: as wide as there is room.
  desktop.setScreens({{{{0, 0}, {400, 900}}, {{0, 0}, {400, 875}}}});
  openAt(files, {180, 500});
  EXPECT_EQ(frameOf(0).minX(), 203);
  EXPECT_EQ(frameOf(0).size.width, 400 - 203);
}

TEST_F(Cascade, AnEmptyOrFailedFirstFolderCloses) {
  const Url empty = tree_("empty", {});
  openAt(empty, {400, 500});
  EXPECT_EQ(cards(), 0u);
  EXPECT_EQ(app->cascade().state(), closed);
  EXPECT_NE(diagnostics(), "Folder access failed");

  makeLink(root.path(), tmp / "link");
  openAt(Url::file(tmp / "link", true), {400, 500});
  EXPECT_EQ(cards(), 0u);
  EXPECT_EQ(app->cascade().state(), closed);
  EXPECT_EQ(diagnostics(), "Folder access failed");
}

TEST_F(Cascade, DwellOpensOnlyTheLastHoveredRow) {
  openAt(root, {400, 500});
  app->cascade().hover(card(0), Destination::Hit::row(0));
  loop.advance(0.1);
  app->cascade().hover(card(0), Destination::Hit::row(1));
  loop.advance(0.1);
  loop.drain();
  EXPECT_EQ(cards(), 1u) << "0.18 s after the second hover have not passed";
  loop.advance(0.09);
  loop.drain();
  ASSERT_EQ(cards(), 2u);
  EXPECT_EQ(card(1).folder->lastPathComponent(), "Clients");
}

TEST_F(Cascade, TheSameHoverTwiceRestartsNoTimer) {
  openAt(root, {400, 500});
  app->cascade().hover(card(0), Destination::Hit::row(1));
  loop.advance(0.1);
  app->cascade().hover(card(0), Destination::Hit::row(1));
  loop.advance(0.09);
  loop.drain();
  EXPECT_EQ(cards(), 2u);
}

TEST_F(Cascade, TheStripClosesDeeperCardsAndAnOpenRowOpensNothing) {
  openAt(root, {400, 500});
  dwellOn(0, 1);
  dwellOn(1, 0);
  ASSERT_EQ(cards(), 3u);
  // The row that leads to the open card: selected, and nothing new opens.
  app->cascade().hover(card(1), Destination::Hit::row(0));
  EXPECT_EQ(card(1).selected(), 0);
  loop.advance(0.3);
  loop.drain();
  EXPECT_EQ(cards(), 3u);
  EXPECT_EQ(app->cascade().dwelling(), false);
  app->cascade().hover(card(0), Destination::Hit::currentFolder());
  EXPECT_EQ(cards(), 1u);
  EXPECT_TRUE(card(0).overCurrentFolder());
  // A file row selects nothing and keeps deeper cards.
  dwellOn(0, 1);
  dwellOn(1, 1); // Northwind, a folder of files
  app->cascade().hover(card(2), Destination::Hit::row(0));
  EXPECT_EQ(card(2).selected(), std::nullopt);
  loop.advance(0.3);
  EXPECT_EQ(cards(), 3u);
}

TEST_F(Cascade, LeavingClosesUnlessAnotherCardIsEntered) {
  openAt(root, {400, 500});
  dwellOn(0, 1);
  app->cascade().hover(card(1), std::nullopt);
  app->cascade().exit(card(1));
  EXPECT_EQ(card(0).selected(), 1) << "the row that leads to the open card stays marked";
  loop.advance(0.3);
  app->cascade().hover(card(0), std::nullopt);
  loop.advance(0.3);
  EXPECT_EQ(cards(), 2u);
  app->cascade().exit(card(0));
  loop.advance(0.41);
  EXPECT_EQ(cards(), 2u);
  loop.advance(0.02);
  EXPECT_EQ(cards(), 0u);
  EXPECT_EQ(app->cascade().state(), closed);
}

TEST_F(Cascade, ReleaseClosesAfterAMomentAndDriftAtOnce) {
  openAt(root, {400, 500});
  desktop.release();
  loop.advance(0.1); // the watcher sees the button up
  loop.advance(0.29);
  EXPECT_EQ(cards(), 1u);
  loop.advance(0.02);
  EXPECT_EQ(cards(), 0u);

  // Held: within 45 of a card, or within 60 of the opening point, the cascade stays.
  openAt(root, {400, 500});
  const Rect frame = frameOf(0);
  desktop.move({frame.maxX() + 44, frame.midY()});
  loop.advance(0.3);
  EXPECT_EQ(cards(), 1u);
  desktop.move({400 - 59, 500});
  loop.advance(0.3);
  EXPECT_EQ(cards(), 1u);
  desktop.move({400 - 61, 500});
  loop.advance(0.1);
  EXPECT_EQ(cards(), 0u);
}

TEST_F(Cascade, ALateListingIsIgnoredAndLevelsAreReportedAgain) {
  openAt(root, {400, 500});
  loop.hold(SimLoop::globalLabel);
  app->cascade().hover(card(0), Destination::Hit::row(1));
  loop.advance(0.2);
  ASSERT_EQ(cards(), 2u);
  EXPECT_FALSE(shown(1));
  app->cascade().hover(card(0), Destination::Hit::currentFolder()); // cut back before the listing
  loop.release(SimLoop::globalLabel);
  loop.drain();
  EXPECT_EQ(cards(), 1u);
  EXPECT_EQ(diagnostics(), "Showing folder level 1");
  dwellOn(0, 1);
  EXPECT_EQ(diagnostics(), "Showing folder level 2");
  app->cascade().hover(card(0), Destination::Hit::currentFolder());
  dwellOn(0, 1);
  EXPECT_EQ(diagnostics(), "Showing folder level 2");
}

TEST_F(Cascade, ItsLifeIsOneStateAtATime) {
  using State = tallowmere::Cascade::State;
  EXPECT_EQ(app->cascade().state(), State::closed);
  openAt(root, {400, 500});
  EXPECT_EQ(app->cascade().state(), State::open);
  desktop.release();
  loop.advance(0.1); // the watcher sees the button up
  EXPECT_EQ(app->cascade().state(), State::released);
  EXPECT_FALSE(app->cascade().completed());
  const Url from = tree_("from", {"a.txt"});
  ASSERT_TRUE(app->cascade().accept(from.appendingFile("a.txt"), root.appendingFolder("Notes"),
                                    DragOperation::copy));
  EXPECT_EQ(app->cascade().state(), State::filing);
  EXPECT_TRUE(app->cascade().completed());
  loop.drain();
  loop.advance(0.66); // the close after a filed drop
  EXPECT_EQ(app->cascade().state(), State::closed);
  EXPECT_FALSE(app->cascade().completed());
}

TEST_F(Cascade, NothingOpensWhileBusyOrOpen) {
  holdWorkWithoutCascade();
  openAt(root, {400, 500});
  EXPECT_EQ(cards(), 0u);
  finishWork();
  openAt(root, {400, 500});
  openAt(tree_("other", {"x"}), {400, 500});
  EXPECT_EQ(card(0).folder->path(), root.path());
  EXPECT_TRUE(app->probe()->occupied());
  app->cascade().closeTree();
  EXPECT_FALSE(app->probe()->occupied());
}

TEST_F(Cascade, ACardOfTenThousandFoldersScrollsToItsLastNamesInOrder) {
  constexpr int count = 10'000;
  makeFolders(tmp / "big");
  // Made out of order: the card's order is the browser's, digit runs by value.
  for (int i = count; i >= 1; --i)
    makeFolders(tmp / ("big/Folder " + std::to_string(i)));
  const Url big = Url::file(tmp / "big", true);
  openAt(big, {400, 500});
  ASSERT_EQ(cards(), 1u);
  Destination& shown = card(0);
  ASSERT_EQ(shown.rows.size(), static_cast<std::size_t>(count));
  const int page = shown.page;
  EXPECT_EQ(shown.panelHeight(), page * rowHeight + rowHeight + 38);
  EXPECT_EQ(frameOf(0).size.height, shown.panelHeight());

  const auto drawn = [&] {
    RecordingCanvas canvas;
    shown.draw(canvas, shown.bounds());
    std::vector<std::string> texts;
    for (const auto& text : canvas.all<RecordingCanvas::Text>())
      texts.push_back(text.text);
    return texts;
  };
  const auto expected = [&](int first, bool up, bool down) {
    std::vector<std::string> texts;
    if (up) texts.emplace_back("⌃");
    if (down) texts.emplace_back("⌄");
    for (int i = first; i < first + page; ++i)
      texts.push_back("Folder " + std::to_string(i + 1));
    return texts;
  };
  EXPECT_EQ(drawn(), expected(0, false, true));

  shown.scroll(count);
  EXPECT_EQ(shown.offset(), count - page);
  EXPECT_EQ(drawn(), expected(count - page, true, false));
  EXPECT_LE(shown.rows.made(), static_cast<std::size_t>(3 * page))
      << "only rows near the visible ones are made";
  EXPECT_EQ(shown.panelHeight(), page * rowHeight + rowHeight + 38);
  EXPECT_EQ(shown.target(Destination::Hit::row(count - 1))->path(), tmp / "big/Folder 10000");

  shown.scroll(-1);
  EXPECT_EQ(drawn(), expected(count - page - 1, true, true));
}

TEST_F(Cascade, ACardClosedBeforeItsListingEndsStopsItAndShowsNothing) {
  loop.drain(); // what the launch queued
  loop.hold(SimLoop::globalLabel);
  openAt(root, {400, 500});
  ASSERT_EQ(cards(), 1u);
  ASSERT_EQ(loop.pending(SimLoop::globalLabel), 1u) << "its listing waits";
  app->cascade().closeTree();
  desktop.release();
  const auto tooltips = bar.item()->tooltips().size();
  loop.release(SimLoop::globalLabel);
  loop.drain();
  EXPECT_EQ(cards(), 0u);
  EXPECT_EQ(bar.item()->tooltips().size(), tooltips) << "nothing was posted back to show";
  EXPECT_NE(diagnostics(), "Showing folder level 1");

  // A deeper card cut back while listing: its listing is dropped, the first card stays.
  openAt(root, {400, 500});
  loop.hold(SimLoop::globalLabel);
  app->cascade().hover(card(0), Destination::Hit::row(1));
  loop.advance(0.2);
  ASSERT_EQ(cards(), 2u);
  app->cascade().truncate(1);
  loop.release(SimLoop::globalLabel);
  loop.drain();
  EXPECT_EQ(cards(), 1u);
  EXPECT_EQ(diagnostics(), "Showing folder level 1");
}

TEST_F(Cascade, LeavingACardMarksTheRowOfTheOpenDeeperCard) {
  openAt(root, {400, 500});
  dwellOn(0, 1); // Clients
  ASSERT_EQ(cards(), 2u);
  app->cascade().hover(card(0), Destination::Hit::row(2)); // Notes: hovered, not yet opened
  app->cascade().exit(card(0));
  EXPECT_EQ(card(0).selected(), 1) << "the row of the open card, not the last hovered";
  app->cascade().hover(card(0), Destination::Hit::row(1));
  app->cascade().exit(card(0));
  EXPECT_EQ(card(0).selected(), 1);
}

} // namespace
} // namespace tallowmere::testing
