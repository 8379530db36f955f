// A Wayland session: the program sees a drag only as its own panels hear it, never the
// pointer or the buttons, so the edge zone is the way in and the cards follow their own drag
// events.
#include "tests/app/app_fixture.h"
#include "tests/sim/panel_drag.h"

#include "app/command_line.h"
#include "app/messages.h"
#include "setup/messages.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <variant>

namespace tallowmere::testing {
namespace {

class WaylandSession : public AppTest {
protected:
  // Where the frozen pointer stays: the last place the desktop saw, outside every card.
  static constexpr Point frozen{1000, 800};
  static constexpr Point inZone{1439, 450};
  static constexpr Point outside{700, 450};

  WaylandSession() {
    session = DisplaySession::waylandEdge;
    // The session's desktop learns no trust and watches no button.
    desktop.setTrusted(false);
  }

  // Lets time pass in small steps, the queued work done as it comes.
  void wait(double seconds) {
    for (double passed = 0; passed < seconds - 1e-9; passed += 0.01) {
      loop.advance(std::min(0.01, seconds - passed));
      loop.drain();
    }
  }
  Url folder(const std::string& below) { return tmp.madeFolder(below); }
  Url file(const std::string& below) { return tmp.madeFile(below, "notes"); }
  std::size_t cards() const { return app->cascade().views().size(); }
  bool shown(std::size_t depth) const {
    return depth < app->cascade().panels().size() &&
           dynamic_cast<const SimPanels::SimPanel&>(*app->cascade().panels()[depth]).visible();
  }
  Point rowCentre(std::size_t depth, const std::string& title) const {
    const Destination& shownCard = card(depth);
    for (int i = 0; i < static_cast<int>(shownCard.rows.size()); ++i) {
      if (shownCard.rows[static_cast<std::size_t>(i)].title != title) continue;
      const Rect frame = rowOnScreen(depth, i);
      return {frame.midX(), frame.midY()};
    }
    throw std::invalid_argument("no row " + title);
  }
  // The drag sets out from another application and enters the zone; the first card opens.
  void intoZone(const Url& item) {
    hand.begin(item, frozen);
    hand.glide({1300, 600}, 0.2);
    hand.glide(inZone, 0.1);
    wait(0.05);
  }
  void rest(std::size_t depth, const std::string& row, double seconds) {
    hand.glide(rowCentre(depth, row), 0.08, 3);
    wait(seconds);
  }
  // Projects/Alpha/Deep pinned as Projects, and a file to file.
  Url scene() {
    app->destinations().pin(folder("Projects"));
    folder("Projects/Alpha/Deep");
    folder("Projects/Beta");
    return file("editor/Notes.txt");
  }

  PanelDrag hand{loop, panels, desktop, frozen};
};

TEST_F(WaylandSession, TheStatusSaysDragToTheEdgeAndTheStripStandsFromLaunch) {
  launch();
  EXPECT_EQ(diagnostics(), "Drag to the screen edge");
  EXPECT_EQ(tooltip(), "Tallowmere \u00B7 Drag to the screen edge");
  ASSERT_TRUE(app->zone().shown());
  EXPECT_TRUE(app->zone().strip());
  EXPECT_EQ(*app->zone().frame(), (Rect{{1438, 300}, {2, 300}}));
  wait(3); // the trust is looked at again on its timer
  EXPECT_EQ(diagnostics(), "Drag to the screen edge") << "never Accessibility needed";
  EXPECT_EQ(desktop.prompts(), 0u);

  // The pause is offered: it holds the zone back as it holds the watch on X11.
  ASSERT_NE(titled(bar.item()->open(), message::pauseHover), nullptr);
  app->togglePause();
  EXPECT_EQ(diagnostics(), message::pausedStatus);
  EXPECT_FALSE(app->zone().shown());
  app->togglePause();
  EXPECT_EQ(diagnostics(), "Drag to the screen edge");
  EXPECT_TRUE(app->zone().shown());
}

TEST_F(WaylandSession, DownTwoCardsAReleaseFilesTheItemAndTheHistoryListsIt) {
  launch();
  const Url item = scene();
  intoZone(item);
  ASSERT_EQ(cards(), 1u) << diagnostics();
  ASSERT_TRUE(shown(0));
  EXPECT_TRUE(app->cascade().fromZone());
  EXPECT_LE(frameOf(0).maxX(), app->zone().frame()->minX()) << "beside the zone, leftward";
  wait(1);
  ASSERT_EQ(cards(), 1u) << "no button reads as held, yet the drag is over the zone";

  rest(0, "Projects", 0.3);
  ASSERT_EQ(cards(), 2u) << diagnostics();
  rest(1, "Alpha", 0.3);
  ASSERT_EQ(cards(), 3u) << diagnostics();
  EXPECT_LT(frameOf(2).minX(), frameOf(1).minX()) << "deeper cards go on leftward";
  rest(2, "Deep", 0.1);
  EXPECT_TRUE(hand.drop());
  wait(0.1);
  EXPECT_EQ(diagnostics(), "Moved file");
  EXPECT_TRUE(std::filesystem::exists(tmp / "Projects/Alpha/Deep/Notes.txt"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "editor/Notes.txt"));
  ASSERT_EQ(app->filer().history().entries().size(), 1u);
  EXPECT_EQ(app->filer().history().entries().front().output.path(),
            tmp / "Projects/Alpha/Deep/Notes.txt");
  wait(1);
  EXPECT_EQ(cards(), 0u);
  EXPECT_TRUE(app->zone().shown()) << "the strip stays for the next drag";
}

// A drag that left every panel may have been dropped elsewhere, which the program never
// hears: after the grace it closes, wherever it left from.
TEST_F(WaylandSession, ADragThatLeavesEveryPanelClosesThemAfterTheGraceAndFilesNothing) {
  const struct {
    const char* from;
    std::vector<std::pair<std::size_t, std::string>> rests; // the rows rested on first
    std::size_t cards;
  } cases[] = {{"the zone", {}, 1},
               {"the first card", {{0, "Pinned"}}, 1},
               {"a deeper card", {{0, "Projects"}, {1, "Alpha"}}, 3}};
  launch();
  const Url item = scene();
  for (const auto& leaving : cases) {
    SCOPED_TRACE(leaving.from);
    intoZone(item);
    ASSERT_EQ(cards(), 1u);
    for (const auto& [depth, row] : leaving.rests)
      rest(depth, row, 0.3);
    ASSERT_EQ(cards(), leaving.cards);
    hand.glide(outside, 0.05, 2);
    wait(Cascade::unseenDragGrace - 0.05);
    EXPECT_EQ(cards(), leaving.cards) << "still within the grace";
    wait(0.1);
    EXPECT_EQ(cards(), 0u);
    EXPECT_FALSE(hand.drop());
    wait(1);
    EXPECT_TRUE(std::filesystem::exists(tmp / "editor/Notes.txt"));
    EXPECT_TRUE(app->filer().history().entries().empty());
  }
}

TEST_F(WaylandSession, ADragThatComesBackWithinTheGraceKeepsTheCards) {
  const struct {
    const char* to;
    bool zone;
  } cases[] = {{"a card", false}, {"the zone", true}};
  launch();
  const Url item = scene();
  for (const auto& back : cases) {
    SCOPED_TRACE(back.to);
    file("editor/Notes.txt");
    intoZone(item);
    rest(0, "Projects", 0.3);
    ASSERT_EQ(cards(), 2u);
    const Point beta = rowCentre(1, "Beta");
    hand.glide(outside, 0.05, 2);
    wait(Cascade::unseenDragGrace / 2);
    hand.glide(back.zone ? inZone : beta, 0.05, 2);
    wait(1);
    ASSERT_GE(cards(), 1u) << "kept while the drag is over a panel";
    rest(0, "Projects", 0.3);
    rest(1, "Beta", 0.1);
    EXPECT_TRUE(hand.drop());
    wait(1);
    EXPECT_TRUE(std::filesystem::exists(tmp / "Projects/Beta/Notes.txt")) << diagnostics();
    std::filesystem::remove(tmp / "Projects/Beta/Notes.txt");
  }
}

// A card that offers the drag nothing (a source that only moves, under Always Copy) still
// holds it: the drag is over one of the panels.
TEST_F(WaylandSession, ACardThatRefusesTheDragStillKeepsTheCascadeWhileOverIt) {
  launch();
  const Url item = scene();
  app->saveCopy(true);
  hand.sourceMask = DragOperation::move;
  intoZone(item);
  ASSERT_EQ(cards(), 1u);
  hand.glide(rowCentre(0, "Projects"), 0.08, 3);
  wait(1);
  EXPECT_EQ(cards(), 1u);
  EXPECT_EQ(panels.offered(), DragOperation::none);
  hand.glide(outside, 0.05, 2);
  wait(Cascade::unseenDragGrace + 0.05);
  EXPECT_EQ(cards(), 0u);
  EXPECT_FALSE(hand.drop());
}

TEST_F(WaylandSession, ADropOnThePanelsButNotOnARowClosesTheCards) {
  launch();
  const Url item = scene();
  // On the zone itself.
  intoZone(item);
  ASSERT_EQ(cards(), 1u);
  EXPECT_FALSE(hand.drop());
  EXPECT_EQ(cards(), 0u);
  // On the first card, below its rows.
  intoZone(item);
  hand.glide({frameOf(0).midX(), frameOf(0).minY() + 2}, 0.02, 1);
  EXPECT_FALSE(hand.drop());
  EXPECT_EQ(cards(), 0u);
  EXPECT_TRUE(std::filesystem::exists(tmp / "editor/Notes.txt"));
}

TEST_F(WaylandSession, TheOpenWindowsGroupReadsTheTreeWithoutTrust) {
  auto& finder = tree.application(10, "com.apple.finder");
  makeFolders(tmp / "Shown");
  finder.add(Role::window, {{0, 0}, {10, 10}})
      .set(Attribute::document, Url::file(tmp / "Shown", true).text());
  launch();
  ASSERT_FALSE(app->trusted());
  intoZone(file("editor/Notes.txt"));
  ASSERT_EQ(cards(), 1u);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < card(0).rows.size(); ++i)
    titles.push_back(card(0).rows[i].title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Pinned", "Open Windows", "Shown"}));
  hand.drop();
}

TEST_F(WaylandSession, TheSetupAsksNoAccessibilityAndNoReconnectIsDue) {
  services.removeDefault("setupComplete");
  for (const auto& [folderKind, name] : {std::pair{UserFolder::desktop, "Desktop"},
                                         {UserFolder::documents, "Documents"},
                                         {UserFolder::downloads, "Downloads"}}) {
    makeFolders(tmp / name);
    services.setUserFolder(folderKind, tmp / name);
  }
  // A file manager that shows no tree matters only to a watch that reads it.
  services.setUnreadableFileManagers({UnreadableFileManager{"Caja", true, ""}});
  launch();
  ASSERT_EQ(windows.windows().size(), 1u);
  SetupFlow& flow = *app->setup().flow;
  EXPECT_TRUE(flow.active);
  EXPECT_EQ(flow.step(), SetupStep::desktop) << "no accessibility step to take";
  const auto screen = std::get<SetupScreen>(windows.windows().back()->content()->screen());
  for (const auto& row : screen.permissions)
    EXPECT_NE(row.title, message::accessibilityTitle) << "no accessibility row";
  EXPECT_EQ(screen.header, "Step 1 of 3");
  wait(3);
  EXPECT_EQ(flow.step(), SetupStep::desktop) << "the trust's timer sends it back nowhere";
  EXPECT_EQ(desktop.prompts(), 0u);
  flow.step = SetupStep::ready;
  flow.becameActive();
  wait(0.5);
  EXPECT_TRUE(flow.unreadableFileManagers().empty());
  flow.stop();

  // Setup done: no reconnect window for a trust that cannot exist here.
  services.setBoolDefault("setupComplete", true);
  EXPECT_FALSE(app->presentIfNeeded());
}

TEST_F(WaylandSession, WithoutARouteNoZoneIsMadeItSaysSoOnceAndTheMenuServes) {
  session = DisplaySession::waylandNoRoute;
  ::testing::internal::CaptureStderr();
  launch();
  wait(3);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(diagnostics(), "Drags can\u2019t reach Tallowmere in this session");
  EXPECT_FALSE(app->zone().shown());
  EXPECT_TRUE(panels.panels().empty()) << "no panel is made";
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(said.starts_with("tallowmere: ")) << said;
  EXPECT_NE(said.find("Undo, Reveal and Recent Drops"), std::string::npos) << said;
  EXPECT_EQ(titled(bar.item()->open(), message::pauseHover), nullptr) << "nothing to pause";
  app->togglePause();
  app->togglePause();
  EXPECT_EQ(diagnostics(), "Drags can\u2019t reach Tallowmere in this session");
  EXPECT_TRUE(panels.panels().empty());

  // A drop of an earlier run is undone from the menu.
  const Url into = folder("Into");
  const Url item = file("editor/Notes.txt");
  app->filer().transfer(item, into, into, true);
  wait(0.5);
  ASSERT_TRUE(std::filesystem::exists(tmp / "Into/Notes.txt"));
  EXPECT_TRUE(menuItem(message::revealLastDrop).enabled);
  EXPECT_NE(menuItem(message::recentDrops).submenu, nullptr);
  const MenuItem& undo = menuItem(message::undoMove);
  ASSERT_TRUE(undo.enabled);
  undo.action();
  wait(0.5);
  EXPECT_TRUE(std::filesystem::exists(tmp / "editor/Notes.txt"));

  // A later launch's pause says why there is nothing to pause, not that trust is missing.
  SimLaunchChannel later{loop, launches};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(handOver(Request::pause, later, out, err), 1);
  EXPECT_EQ(err.str(),
            "tallowmere: nothing to pause: drags can\u2019t reach Tallowmere in this session\n");
  EXPECT_FALSE(app->paused());
}

// The practice drop goes the way the session lets a drag reach the program, and is not offered
// where none can.
TEST_F(WaylandSession, ThePracticeDropGoesThroughTheZoneOrIsNotOffered) {
  for (const auto kind : {DisplaySession::waylandEdge, DisplaySession::waylandNoRoute}) {
    SCOPED_TRACE(kind == DisplaySession::waylandEdge ? "edge" : "no route");
    session = kind;
    services.removeDefault("setupComplete");
    launch();
    ASSERT_FALSE(windows.windows().empty());
    SetupFlow& flow = *app->setup().flow;
    flow.step = SetupStep::ready;
    const auto screen = [&] {
      return std::get<SetupScreen>(windows.windows().back()->content()->screen());
    };
    const auto actions = screen().actions;
    const bool offered = std::any_of(actions.begin(), actions.end(), [](const ViewControl& c) {
      return c.button.title == message::tryADrop;
    });
    EXPECT_EQ(offered, kind == DisplaySession::waylandEdge);
    EXPECT_EQ(screen().body, kind == DisplaySession::waylandEdge
                                 ? "Drag a file or folder to the edge zone at the side of the "
                                   "screen. Walk down the cards that open beside it, then release "
                                   "on a folder."
                                 : "Drags can\u2019t reach Tallowmere in this session. Its menu "
                                   "in the panel still reveals and undoes your drops.");
    if (kind == DisplaySession::waylandEdge) {
      flow.practice = true;
      EXPECT_EQ(screen().body, "Drag Sample.txt or Sample Folder to the edge zone. Under Open "
                               "Windows, follow its folder \u2192 Clients \u2192 Juniper "
                               "Studio \u2192 2026 \u2192 Invoices and release.");
    }
    flow.stop();
    app.reset();
    for (auto* window : std::vector(windows.windows()))
      window->close();
  }
}

} // namespace
} // namespace tallowmere::testing
