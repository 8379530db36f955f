#include "tests/app/app_fixture.h"

namespace tallowmere::testing {
namespace {

constexpr const char* copyFirst =
    "Copy Tallowmere off the removable disk first, then start it from there to set up permissions.";

TEST_F(AppTest, ARemovableReadOnlyDiskStopsTheLaunch) {
  const struct {
    std::string program;
    std::optional<bool> readOnly;
    bool launches;
  } cases[] = {
      {"/media/ann/USB/tallowmere", true, false},
      {"/run/media/ann/USB/tallowmere", true, false},
      {"/Volumes/Tallowmere/tallowmere", true, false},
      {"/media/ann/USB/tallowmere", false, true},
      {"/media/ann/USB/tallowmere", std::nullopt, true}, // the flag cannot be read
      {"/VolumesArchive/tallowmere", true, true},        // not under a mount folder at all
      {"/usr/bin/tallowmere", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.program << ", read-only "
                                      << (c.readOnly ? (*c.readOnly ? "yes" : "no") : "unknown"));
    SimServices own;
    SimStatusBar ownBar;
    own.setProgramPath(c.program);
    own.setReadOnly(c.readOnly);
    const auto launched = App::create({loop, desktop, tree, fs, panels, ownBar, own, windows});
    launched->applicationDidFinishLaunching();
    EXPECT_EQ(ownBar.made(), c.launches ? 1u : 0u) << c.program;
    EXPECT_EQ(own.terminations(), c.launches ? 0u : 1u) << c.program;
    if (!c.launches) {
      ASSERT_EQ(own.alerts().size(), 1u);
      EXPECT_EQ(own.alerts()[0], (SimServices::Alert{"Tallowmere", copyFirst}));
      EXPECT_FALSE(launched->rechecksTrust());
      EXPECT_FALSE(launched->probe()->enabled());
    }
  }
}

TEST_F(AppTest, LaunchReadsAlwaysCopyAndListensWhenTrusted) {
  services.setBoolDefault("alwaysCopy", true);
  launch();
  EXPECT_TRUE(app->copyOnly());
  EXPECT_TRUE(app->probe()->enabled());
  EXPECT_EQ(diagnostics(), "Listening for file manager drags");
  EXPECT_EQ(tooltip(), "Tallowmere \u00B7 Listening for file manager drags");
  EXPECT_EQ(bar.item()->symbol(), "folder.badge.plus");
  EXPECT_EQ(bar.item()->description(), "Tallowmere");
}

TEST_F(AppTest, TrustAndPauseDecideWhatWatches) {
  desktop.setTrusted(false);
  launch();
  EXPECT_EQ(diagnostics(), "Accessibility needed");
  EXPECT_EQ(bar.item()->symbol(), "folder.badge.questionmark");
  EXPECT_FALSE(app->probe()->enabled());
  EXPECT_EQ(bar.item()->item("Pause File Manager Hover"), nullptr);

  desktop.setTrusted(true);
  loop.advance(1.25);
  EXPECT_EQ(diagnostics(), "Listening for file manager drags");
  EXPECT_TRUE(app->probe()->enabled());

  EXPECT_TRUE(bar.item()->choose("Pause File Manager Hover"));
  EXPECT_EQ(diagnostics(), "Paused");
  EXPECT_EQ(bar.item()->symbol(), "pause.circle");
  EXPECT_FALSE(app->probe()->enabled());
  EXPECT_NE(bar.item()->item("Resume File Manager Hover"), nullptr);

  // Trust lost while paused: the pause survives it.
  desktop.setTrusted(false);
  loop.advance(1.25);
  EXPECT_EQ(diagnostics(), "Accessibility needed");
  EXPECT_TRUE(app->paused());
  EXPECT_EQ(bar.item()->item("Resume File Manager Hover"), nullptr);
  desktop.setTrusted(true);
  loop.advance(1.25);
  EXPECT_EQ(diagnostics(), "Paused");
}

TEST_F(AppTest, AnUnchangedTrustChangesNothing) {
  launch();
  app->statusMenu().note("Showing folder level 1");
  const auto menu = bar.item()->menu();
  loop.advance(1.25 * 3);
  EXPECT_EQ(diagnostics(), "Showing folder level 1");
  EXPECT_EQ(bar.item()->menu(), menu) << "the menu was rebuilt";
}

TEST_F(AppTest, MissingSymbolsFallBackAndAButtonlessItemStillHasAMenu) {
  bar.setSymbols({"folder"});
  launch();
  EXPECT_EQ(bar.item()->symbol(), "folder");

  SimStatusBar plain;
  plain.setButtons(false);
  const auto other = App::create({loop, desktop, tree, fs, panels, plain, services, windows});
  other->applicationDidFinishLaunching();
  EXPECT_EQ(plain.item()->symbol(), std::nullopt);
  EXPECT_EQ(plain.item()->tooltip(), "");
  EXPECT_EQ(other->statusMenu().diagnostics(), "Listening for file manager drags");
  EXPECT_NE(plain.item()->item("Quit Tallowmere"), nullptr);
}

TEST_F(AppTest, ReopeningOpensTheMenuAndQuitWaitsForWork) {
  launch();
  EXPECT_TRUE(app->applicationShouldHandleReopen(false));
  EXPECT_EQ(bar.item()->opened(), 1u);
  holdWorkWithoutCascade();
  app->quit();
  EXPECT_EQ(services.terminations(), 0u);
  finishWork();
  EXPECT_TRUE(bar.item()->choose("Quit Tallowmere"));
  EXPECT_EQ(services.terminations(), 1u);
}

TEST_F(AppTest, ProbeClosuresHoldTheAppWeakly) {
  launch();
  const auto probe = app->probe();
  holdWorkWithoutCascade();
  EXPECT_TRUE(probe->occupied());
  finishWork();
  EXPECT_FALSE(probe->occupied());
  probe->status("No file offered by the drag");
  EXPECT_EQ(diagnostics(), "No file offered by the drag");
  app.reset();
  EXPECT_TRUE(probe->occupied()) << "a gone controller wants no hit tests";
  probe->status("ignored");
  loop.advance(2.5); // the trust timer finds nobody
}

// A copy killed before its cleanup left its staging folder; the next launch removes it off the
// main thread, and leaves a folder that only looks like one.
TEST_F(AppTest, LaunchRemovesWhatAKilledCopyLeft) {
  makeFolders(tmp / "Dest");
  const std::string left = ".tallowmere-0F1C0A52-3B7E-4C2D-9A10-5E8B7D4C2F31";
  const std::string alike = ".tallowmere-6F1C0A52-3B7E-4C2D-9A10-5E8B7D4C2F31";
  {
    const PinnedFolder dest = fs.pin(tmp / "Dest");
    const PinnedFolder staging = fs.makeStaging(dest, left);
    makeFolders(tmp / "Dest/" + left + "/payload/Sub");
    writeFile(tmp / "Dest/" + left + "/payload/Sub/file.txt");
  } // killed: the folder is neither removed nor held any more
  makeFolders(tmp / "Dest/" + alike + "/payload");

  launch();
  EXPECT_EQ(entryNames(tmp / "Dest"), (std::vector<std::string>{left, alike}))
      << "nothing is removed on the main thread";
  loop.drain();
  EXPECT_EQ(entryNames(tmp / "Dest"), std::vector<std::string>{alike});
  EXPECT_EQ(diagnostics(), "Listening for file manager drags");
}

// The desktop learns trust later than the timer asks for it: the answer refreshes at once.
TEST_F(AppTest, TrustLearntLaterRefreshesAtOnce) {
  // Which window is due waits for the first answer.
  {
    SimStatusBar ownBar;
    SimWindows ownWindows;
    desktop.setTrustKnown(false);
    const auto launched =
        App::create({loop, desktop, tree, fs, panels, ownBar, services, ownWindows});
    launched->applicationDidFinishLaunching();
    EXPECT_EQ(ownWindows.made(), 0u);
    desktop.announceTrust(true);
    EXPECT_EQ(ownWindows.made(), 0u) << "trusted, nothing is due";
    EXPECT_TRUE(launched->probe()->enabled());
  }
  desktop.setTrusted(false);
  launch();
  EXPECT_EQ(diagnostics(), "Accessibility needed");
  desktop.announceTrust(true);
  EXPECT_TRUE(app->trusted());
  EXPECT_TRUE(app->probe()->enabled());
  EXPECT_EQ(diagnostics(), "Listening for file manager drags");
  desktop.announceTrust(false);
  EXPECT_FALSE(app->probe()->enabled());
  EXPECT_EQ(diagnostics(), "Accessibility needed");

  // Told after the controller went, nothing happens.
  desktop.setTrustKnown(false);
  app.reset();
  desktop.announceTrust(true);
}

} // namespace
} // namespace tallowmere::testing
