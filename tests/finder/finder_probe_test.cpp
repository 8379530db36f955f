#include "finder/finder_probe.h"

#include "finder/served.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_element_tree.h"
#include "platform/sim/sim_loop.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

using Gesture = FinderProbe::Gesture;

constexpr std::int32_t finderPid = 301;
constexpr Point start{200, 700}; // (200, 200) in accessibility coordinates
const std::string detected = "Folder detected";
const std::string noFileType = "No file offered by the drag";

struct Opened {
  std::string path;
  Point at;
  bool operator==(const Opened&) const = default;
};

// Finder in front, trusted, with an icon of the folder Docs all over the primary screen; the
// probe started, with its slots recording what reaches the controller.
struct World {
  World() {
    makeFolders(tmp / "Docs");
    desktop.setTrusted(true);
    desktop.setFrontmost(Application{std::string(finderIdentifier), finderPid});
    icon = &tree.application(finderPid)
                .add(Role::window)
                .add(Role::icon, {{0, 0}, {1440, 900}})
                .set(Attribute::url, Url::file(tmp / "Docs", true));
    probe->status = [this](const std::string& text) { statuses.push_back(text); };
    probe->open = [this](const Url& folder, Point at) { opens.push_back({folder.path(), at}); };
    probe->occupied = [this] { return busy; };
    probe->start();
  }

  std::size_t hitTests() const { return loop.submitted(FinderProbe::workerLabel); }
  // A file drag from Finder at the start point, paused until its hit test is under way.
  void dragAndPause() {
    desktop.drag(start);
    loop.advance(0.16);
  }

  TemporaryFolder tmp;
  PosixFileSystem fs;
  SimLoop loop;
  SimDesktop desktop;
  SimElementTree tree;
  SimElement* icon = nullptr;
  std::vector<std::string> statuses;
  std::vector<Opened> opens;
  bool busy = false;
  std::shared_ptr<FinderProbe> probe = FinderProbe::create(loop, desktop, tree, fs);
};

TEST(Probe, DeliversTheFolderUnderThePausedPointer) {
  World w;
  w.desktop.setScreens({{{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                        {{{1440, 0}, {1920, 1200}}, {{1440, 0}, {1920, 1200}}}});
  w.icon->frame({{190, 190}, {20, 20}});
  w.dragAndPause();
  EXPECT_EQ(w.hitTests(), 1u);
  EXPECT_TRUE(w.probe->state().asking);
  w.desktop.slideBy(3, 4);
  w.loop.drain();
  EXPECT_FALSE(w.probe->state().asking);
  EXPECT_EQ(w.statuses, std::vector<std::string>{detected});
  EXPECT_EQ(w.opens, (std::vector<Opened>{{w.tmp / "Docs", {203, 704}}}));

  // Lower on the screen is higher in accessibility coordinates: off the icon.
  w.desktop.release();
  w.desktop.drag({200, 300});
  w.loop.advance(0.16);
  w.loop.drain();
  EXPECT_EQ(w.statuses, (std::vector<std::string>{detected, "Pointer outside the file manager"}));
  EXPECT_EQ(w.opens.size(), 1u);
}

TEST(Probe, AClickBecomesADragOnlyBeyondFivePoints) {
  World w;
  w.desktop.offer({std::string(DragType::fileURL)});
  w.desktop.press(start);
  w.desktop.slideBy(5.0, 0);
  w.loop.advance(1.0);
  EXPECT_EQ(w.probe->state().gesture, Gesture::pressed);
  EXPECT_EQ(w.hitTests(), 0u);

  // Still within the pause radius of where the button went down, long enough ago.
  w.desktop.slideBy(0.01, 0);
  w.loop.advance(0.032);
  EXPECT_EQ(w.probe->state().gesture, Gesture::asked);
  EXPECT_EQ(w.hitTests(), 1u);

  World moved;
  moved.desktop.press(start);
  moved.desktop.move(start); // a drag event, without any distance
  EXPECT_EQ(moved.probe->state().gesture, Gesture::dragging);
}

TEST(Probe, AReleaseTheMonitorMissesEndsTheGestureAtTheNextTick) {
  World w;
  w.desktop.drag(start);
  w.desktop.release(false);
  const auto generation = w.probe->state().generation;
  w.loop.advance(0.032);
  EXPECT_EQ(w.probe->state().gesture, Gesture::idle);
  EXPECT_GT(w.probe->state().generation, generation);
  w.loop.advance(1.0);
  EXPECT_EQ(w.hitTests(), 0u);
}

TEST(Probe, MovingBeyondSevenPointsStartsANewPause) {
  for (const double d : {7.0, 7.01}) {
    World w;
    w.desktop.drag(start);
    w.desktop.slideBy(0, d);
    w.loop.advance(0.16);
    EXPECT_EQ(w.hitTests(), d == 7.0 ? 1u : 0u) << d;
    w.loop.advance(0.032);
    EXPECT_EQ(w.hitTests(), 1u) << d;
  }
}

TEST(Probe, TestsOnceThePauseTimeIsReached) {
  // Late ticks let the pause end exactly at its threshold.
  for (const bool fast : {true, false}) {
    World w;
    w.probe->fast = fast;
    const double threshold = fast ? 0.13 : 0.26;
    w.desktop.drag(start);
    w.loop.stall(threshold - 0.01);
    EXPECT_EQ(w.hitTests(), 0u) << fast;
    w.loop.stall(0.01);
    EXPECT_EQ(w.hitTests(), 1u) << fast;
  }
  // On time, the first tick past 0.13 s is the fifth.
  World w;
  w.desktop.drag(start);
  w.loop.advance(0.128);
  EXPECT_EQ(w.hitTests(), 0u);
  w.loop.advance(0.032);
  EXPECT_EQ(w.hitTests(), 1u);
}

// A pause ends when its time is reached, not at the poll after it: it begins at a move the
// monitor reports, or at the poll that finds a move it missed.
TEST(Probe, APauseEndsOnItsOwnTimer) {
  const struct {
    const char* name;
    bool reported;
    double begins;
  } cases[] = {
      {"a reported move", true, 0.02},
      {"a move the poll finds", false, 0.032},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.desktop.drag(start);
    w.loop.advance(0.02);
    if (c.reported)
      w.desktop.moveBy(20, 0);
    else
      w.desktop.slideBy(20, 0);
    w.loop.advance(c.begins + 0.129 - 0.02);
    EXPECT_EQ(w.hitTests(), 0u) << c.name;
    w.loop.advance(0.002);
    EXPECT_EQ(w.hitTests(), 1u) << c.name;
    EXPECT_EQ(w.probe->state().anchor, (Point{start.x + 20, start.y})) << c.name;
  }
}

// Moves reported in a burst are looked at once a period: the pause begins at the last look.
TEST(Probe, ABurstOfMovesIsLookedAtOncePerPeriod) {
  World w;
  w.desktop.drag(start);
  w.loop.advance(0.02);
  w.desktop.moveBy(20, 0);
  w.loop.advance(0.001);
  w.desktop.moveBy(20, 0);
  EXPECT_EQ(w.probe->state().anchor, (Point{start.x + 20, start.y})) << "looked at too soon";
  w.loop.advance(FinderProbe::followPeriod);
  EXPECT_EQ(w.probe->state().anchor, (Point{start.x + 40, start.y})) << "the last move unseen";
  // Begun at 0.028: none at 0.155, which a look at every move would have tested.
  w.loop.advance(0.155 - 0.021 - FinderProbe::followPeriod);
  EXPECT_EQ(w.hitTests(), 0u);
  w.loop.advance(0.004);
  EXPECT_EQ(w.hitTests(), 1u);
}

TEST(Probe, TestsOncePerPauseAndNeverTwoAtATime) {
  World w;
  w.dragAndPause();
  w.loop.advance(1.0);
  EXPECT_EQ(w.hitTests(), 1u);
  w.loop.drain();
  w.loop.advance(1.0);
  EXPECT_EQ(w.hitTests(), 1u) << "the same pause, answered";

  w.desktop.slideBy(20, 0);
  w.loop.advance(0.032 + 0.16);
  EXPECT_EQ(w.hitTests(), 2u) << "a new pause";

  w.desktop.slideBy(20, 0);
  w.loop.advance(1.0);
  EXPECT_EQ(w.hitTests(), 2u) << "a pause while the test runs";
  w.loop.drain(); // too far from where it started: dropped
  EXPECT_EQ(w.opens.size(), 1u);
  w.loop.advance(0.032);
  EXPECT_EQ(w.hitTests(), 3u) << "the pause that waited";
}

TEST(Probe, DropsAnswersThatComeTooLate) {
  const struct {
    const char* name;
    std::function<void(World&)> change;
    bool delivered;
  } cases[] = {
      {"moved 8.9", [](World& w) { w.desktop.slideBy(-8.9, 0); }, true},
      {"moved 9.0", [](World& w) { w.desktop.slideBy(0, -9.0); }, false},
      {"released", [](World& w) { w.desktop.release(); }, false},
      {"released unseen", [](World& w) { w.desktop.release(false); }, false},
      {"pressed again", [](World& w) { w.desktop.press(); }, false},
      {"occupied", [](World& w) { w.busy = true; }, false},
      {"stopped", [](World& w) { w.probe->stop(); }, false},
      {"reset", [](World& w) { w.probe->reset(); }, false},
      {"another application in front",
       [](World& w) {
         w.desktop.setFrontmost(Application{"org.example.editor", 777});
       },
       false},
      {"Finder relaunched",
       [](World& w) {
         w.desktop.setFrontmost(Application{std::string(finderIdentifier), finderPid + 1});
       },
       false},
      {"nothing in front", [](World& w) { w.desktop.setFrontmost(std::nullopt); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.dragAndPause();
    c.change(w);
    w.loop.drain();
    EXPECT_FALSE(w.probe->state().asking) << c.name;
    if (c.delivered) {
      EXPECT_EQ(w.statuses, std::vector<std::string>{detected}) << c.name;
      EXPECT_EQ(w.opens, (std::vector<Opened>{{w.tmp / "Docs", {start.x - 8.9, start.y}}}))
          << c.name;
    } else {
      EXPECT_TRUE(w.statuses.empty()) << c.name;
      EXPECT_TRUE(w.opens.empty()) << c.name;
    }
  }
}

TEST(Probe, WhileOccupiedTheAnchorFollowsThePointer) {
  World w;
  w.busy = true;
  w.desktop.drag(start);
  w.loop.advance(0.5);
  w.desktop.slideBy(2, 2);
  w.loop.advance(0.032);
  EXPECT_EQ(w.probe->state().anchor, (Point{start.x + 2, start.y + 2}));
  EXPECT_EQ(w.hitTests(), 0u);

  w.busy = false;
  w.loop.advance(0.128);
  EXPECT_EQ(w.hitTests(), 0u) << "a full pause is needed again";
  w.loop.advance(0.032);
  EXPECT_EQ(w.hitTests(), 1u);
}

TEST(Probe, TestsOnlyAFileDragOverFinder) {
  const std::string text = "text/plain";
  const std::string filenames(DragType::fileNames);
  const Application editor{"org.example.editor", 777};
  const struct {
    const char* name;
    std::vector<std::string> types;
    std::optional<Application> front;
    bool screens;
    std::vector<std::string> statuses;
    std::size_t tests;
  } cases[] = {
      {"text over Finder",
       {text},
       Application{std::string(finderIdentifier), finderPid},
       true,
       {noFileType},
       0},
      {"file names over Finder",
       {text, filenames},
       Application{std::string(finderIdentifier), finderPid},
       true,
       {},
       1},
      {"a file over another application", {std::string(DragType::fileURL)}, editor, true, {}, 0},
      {"text over another application", {text}, editor, true, {}, 0},
      {"nothing in front", {std::string(DragType::fileURL)}, std::nullopt, true, {}, 0},
      {"no screen",
       {std::string(DragType::fileURL)},
       Application{std::string(finderIdentifier), finderPid},
       false,
       {},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.desktop.setFrontmost(c.front);
    if (!c.screens) w.desktop.setScreens({});
    w.desktop.drag(start, c.types);
    w.loop.advance(1.0);
    EXPECT_EQ(w.statuses, c.statuses) << c.name;
    EXPECT_EQ(w.hitTests(), c.tests) << c.name;
  }

  World w;
  for (int gesture = 1; gesture <= 2; ++gesture) {
    w.desktop.drag(start, {text});
    w.loop.advance(1.0);
    w.desktop.slideBy(20, 0); // a second pause of the same gesture
    w.loop.advance(1.0);
    w.desktop.release();
    EXPECT_EQ(w.statuses, std::vector<std::string>(static_cast<std::size_t>(gesture), noFileType));
  }
}

// A file manager that the program knows but does not read, and a view that exposes no items,
// are said in words once per drag, however many pauses the drag makes.
TEST(Probe, SaysWhyAFileManagerOrItsViewCannotBeReadOncePerDrag) {
  const std::string nemo = "Nemo can't be read: drag to the screen edge";
  const std::string icons =
      "Thunar's icon view can't be read: switch to the list view, or drag to the screen edge";
  const struct {
    const char* name;
    const char* identifier;
    bool unreadableView;
    std::vector<std::string> statuses;
    std::size_t tests;
  } cases[] = {
      {"Nemo", "Nemo", false, {nemo, nemo}, 0},
      {"Thunar's icon view", "Thunar", true, {icons, icons}, 4},
      {"Thunar's list view", "Thunar", false, {detected, detected, detected, detected}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.desktop.setFrontmost(Application{c.identifier, finderPid});
    if (c.unreadableView) {
      w.icon->set(Attribute::url, std::string("not a location"));
      w.icon->set(Attribute::view, std::string("Icon view"));
    }
    for (int gesture = 1; gesture <= 2; ++gesture) {
      w.desktop.drag(start);
      w.loop.advance(1.0);
      w.loop.drain();
      w.desktop.slideBy(20, 0); // a second pause of the same gesture
      w.loop.advance(1.0);
      w.loop.drain();
      w.desktop.release();
    }
    EXPECT_EQ(w.statuses, c.statuses);
    EXPECT_EQ(w.hitTests(), c.tests);
  }
}

TEST(Served, EachKnownFileManagerHasOneEntryAndTheServedSayWhichViewsWork) {
  for (const auto& entry : fileManagers) {
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(fileManager(entry.identifier), &entry);
    EXPECT_EQ(isServed(entry.identifier), entry.served);
    EXPECT_EQ(entry.served, !entry.views.empty());
    EXPECT_FALSE(entry.process.empty());
  }
  for (const char* identifier : {"Caja", "org.gnome.Nautilus", "Pcmanfm", "Thunar", "dolphin"})
    EXPECT_TRUE(isServed(identifier)) << identifier;
  EXPECT_FALSE(isServed("Nemo"));
  EXPECT_FALSE(isServed("org.example.editor"));
}

TEST(Probe, StartsOnlyWhenTrustedAndStopsWholly) {
  World w;
  w.probe->stop();
  w.desktop.setTrusted(false);
  w.probe->start();
  EXPECT_FALSE(w.probe->enabled());
  EXPECT_EQ(w.desktop.monitors(), 0u);
  w.probe->requestPermission();
  EXPECT_EQ(w.desktop.prompts(), 1u);

  w.desktop.setTrusted(true);
  w.probe->start();
  w.probe->start();
  EXPECT_TRUE(w.probe->enabled());
  EXPECT_EQ(w.desktop.monitors(), 1u);

  w.desktop.drag(start);
  EXPECT_EQ(w.probe->state().gesture, Gesture::dragging);
  const auto generation = w.probe->state().generation;
  w.probe->stop();
  EXPECT_FALSE(w.probe->enabled());
  EXPECT_EQ(w.probe->state().gesture, Gesture::idle) << "neither followed nor dragged";
  EXPECT_GT(w.probe->state().generation, generation);
  EXPECT_EQ(w.desktop.monitors(), 0u);
  EXPECT_EQ(w.loop.timers(), 0u);

  w.desktop.release();
  w.desktop.drag(start);
  w.loop.advance(1.0);
  EXPECT_EQ(w.probe->state().gesture, Gesture::idle);
  EXPECT_EQ(w.hitTests(), 0u);
}

TEST(Probe, AGoneProbeLeavesNothingBehind) {
  World w;
  w.dragAndPause();
  w.probe = nullptr;
  EXPECT_EQ(w.desktop.monitors(), 0u);
  EXPECT_EQ(w.loop.timers(), 0u);
  // The hit test and the warm-up at the drag's start still run; the answer finds no one.
  EXPECT_EQ(w.loop.drain(), 2u);
  w.loop.advance(1.0);
  EXPECT_TRUE(w.statuses.empty());
}

// A drag that sets out from a served file manager lets the tree learn its window, on a queue
// of its own and once a gesture, whose answer opens and tells nothing; another application's
// drag, or one while the controller is occupied, asks nothing.
TEST(Probe, ADragSetsOutByLettingTheTreeLearnTheWindow) {
  World w;
  w.desktop.drag(start);
  EXPECT_EQ(w.loop.submitted(FinderProbe::warmerLabel), 1u);
  w.loop.drain();
  EXPECT_TRUE(w.statuses.empty());
  EXPECT_TRUE(w.opens.empty());
  w.loop.advance(0.16);
  w.loop.drain();
  EXPECT_EQ(w.loop.submitted(FinderProbe::warmerLabel), 1u) << "once a gesture";
  EXPECT_EQ(w.statuses, std::vector<std::string>{detected});
  EXPECT_EQ(w.opens.size(), 1u);

  World other;
  other.desktop.setFrontmost(Application{"org.example.Editor", 77});
  other.desktop.drag(start);
  EXPECT_EQ(other.loop.submitted(FinderProbe::warmerLabel), 0u);

  World busy;
  busy.busy = true;
  busy.desktop.drag(start);
  EXPECT_EQ(busy.loop.submitted(FinderProbe::warmerLabel), 0u);
}

TEST(Probe, KeepsFollowingWhileAMenuIsTracked) {
  World w;
  w.loop.setTracking(true);
  w.dragAndPause();
  EXPECT_EQ(w.hitTests(), 1u);
}

} // namespace
} // namespace tallowmere::testing
