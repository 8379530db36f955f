#include "tests/app/app_fixture.h"

#include "setup/access.h"
#include "setup/messages.h"
#include "tests/setup/view_text.h"

#include <variant>

namespace tallowmere::testing {
namespace {

class SetupWiring : public AppTest {
protected:
  SetupWiring() {
    for (const auto& [folder, name] : {std::pair{UserFolder::desktop, "Desktop"},
                                       {UserFolder::documents, "Documents"},
                                       {UserFolder::downloads, "Downloads"}}) {
      makeFolders(tmp / name);
      services.setUserFolder(folder, tmp / name);
    }
  }

  void allow(const char* folder) { services.setReadable(tmp / folder, true); }
  SimWindows::SimWindow* window() const {
    return windows.windows().empty() ? nullptr : windows.windows().back();
  }
  SetupScreen setupScreen() const { return std::get<SetupScreen>(window()->content()->screen()); }
  SetupFlow& flow() const { return *app->setup().flow; }
  bool occupied() const { return app->probe()->occupied(); }
};

TEST_F(SetupWiring, TheFirstLaunchOpensSetupOnceTheStatusItemAndTrustTimerExist) {
  services.removeDefault("setupComplete");
  bool ready = false;
  windows.onMake = [&] { ready = bar.item() != nullptr && app->rechecksTrust(); };
  launch();
  ASSERT_EQ(windows.made(), 1u);
  EXPECT_TRUE(ready);
  EXPECT_EQ(window()->title(), "Set up Tallowmere");
  EXPECT_TRUE(window()->visible());
  EXPECT_TRUE(flow().active);
  EXPECT_FALSE(flow().reconnecting());
  EXPECT_EQ(flow().step(), SetupStep::desktop) << "trusted already";

  // The probe opens nothing until the ready step.
  EXPECT_TRUE(occupied());
  flow().step = SetupStep::ready;
  EXPECT_FALSE(occupied());
  flow().step = SetupStep::downloads;
  EXPECT_TRUE(occupied());
  flow().stop();
  EXPECT_FALSE(occupied());
}

TEST_F(SetupWiring, WhichWindowALaunchShows) {
  const struct {
    bool completed;
    bool trusted;
    bool pending;
    const char* title; // empty: none
  } cases[] = {
      {false, false, false, "Set up Tallowmere"},
      {false, true, true, "Set up Tallowmere"},
      {true, true, false, ""},
      {true, false, false, "Reconnect Tallowmere"},
      {true, true, true, "Reconnect Tallowmere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "completed " << c.completed << ", trusted " << c.trusted
                                      << ", pending " << c.pending);
    SimServices own;
    SimStatusBar ownBar;
    SimWindows ownWindows;
    own.setBoolDefault("setupComplete", c.completed);
    if (c.pending) own.setBoolDefault("folderReviewPending", true);
    desktop.setTrusted(c.trusted);
    const auto launched = App::create({loop, desktop, tree, fs, panels, ownBar, own, ownWindows});
    launched->applicationDidFinishLaunching();
    const std::string expected = c.title;
    ASSERT_EQ(ownWindows.made(), expected.empty() ? 0u : 1u) << expected;
    if (expected.empty()) continue;
    EXPECT_EQ(ownWindows.windows()[0]->title(), expected);
    EXPECT_TRUE(ownWindows.windows()[0]->visible());
    EXPECT_EQ(own.boolDefault("folderReviewPending"),
              c.pending || expected == "Reconnect Tallowmere")
        << expected;
  }
}

TEST_F(SetupWiring, PermissionsWithNothingDueShowsTheSetupFormWithAlwaysCopy) {
  services.setBoolDefault("alwaysCopy", true);
  launch();
  EXPECT_EQ(windows.made(), 0u);
  EXPECT_TRUE(bar.item()->choose("Permissions\u2026"));
  ASSERT_EQ(windows.made(), 1u);
  EXPECT_EQ(window()->title(), "Set up Tallowmere");
  EXPECT_FALSE(flow().reconnecting());
  EXPECT_TRUE(flow().alwaysCopy());
  EXPECT_FALSE(services.boolDefault("folderReviewPending"));

  // While it runs, reopening only brings it forward.
  window()->hide();
  const auto opened = bar.item()->opened();
  EXPECT_TRUE(app->applicationShouldHandleReopen(false));
  EXPECT_TRUE(window()->visible());
  EXPECT_EQ(bar.item()->opened(), opened);
  EXPECT_EQ(windows.made(), 1u);

  // Closed and nothing due: reopening opens the status menu.
  window()->close();
  EXPECT_FALSE(flow().active);
  EXPECT_TRUE(app->applicationShouldHandleReopen(false));
  EXPECT_EQ(bar.item()->opened(), opened + 1);
  EXPECT_FALSE(window()->visible());
}

TEST_F(SetupWiring, ReopeningShowsTheWindowThatBecameDue) {
  launch();
  desktop.setTrusted(false);
  EXPECT_TRUE(app->applicationShouldHandleReopen(false));
  ASSERT_EQ(windows.made(), 1u);
  EXPECT_EQ(window()->title(), "Reconnect Tallowmere");
  EXPECT_EQ(bar.item()->opened(), 0u);
  EXPECT_TRUE(services.boolDefault("folderReviewPending"));
}

TEST_F(SetupWiring, AlwaysCopyIsMirroredBothWays) {
  services.removeDefault("setupComplete");
  launch();
  EXPECT_TRUE(bar.item()->choose("Always Copy"));
  EXPECT_TRUE(flow().alwaysCopy());

  flow().step = SetupStep::ready;
  setupScreen().setAlwaysCopy(false);
  EXPECT_FALSE(app->copyOnly());
  EXPECT_FALSE(services.boolDefault("alwaysCopy"));
  EXPECT_FALSE(bar.item()->item("Always Copy")->checked);
  EXPECT_FALSE(setupScreen().alwaysCopy);
}

TEST_F(SetupWiring, TrustIsForwardedOnEveryRecheck) {
  services.removeDefault("setupComplete");
  desktop.setTrusted(false);
  launch();
  EXPECT_EQ(flow().step(), SetupStep::accessibility);
  loop.advance(1.4); // the automatic request raises the prompt
  EXPECT_EQ(flow().phase(), SetupFlow::Phase::waiting);
  EXPECT_EQ(desktop.prompts(), 1u);

  desktop.setTrusted(true);
  loop.advance(1.25);
  EXPECT_EQ(flow().step(), SetupStep::desktop);

  // The trust timer forwards an unchanged trust too: the flow moves on at once when it
  // waits on Accessibility.
  flow().step = SetupStep::accessibility;
  loop.advance(1.25);
  EXPECT_EQ(flow().step(), SetupStep::desktop);
}

// Where the prompt turns on the desktop's accessibility for every application, it waits for
// the user's press, at first launch and at a reconnect, however long the window stays.
TEST_F(SetupWiring, TheDesktopWideSwitchWaitsForThePress) {
  desktop.setTrustPromptAsks(false);
  desktop.setTrusted(false);
  services.removeDefault("setupComplete");
  launch();
  ASSERT_EQ(windows.made(), 1u);
  EXPECT_EQ(flow().step(), SetupStep::accessibility);
  loop.advance(10);
  EXPECT_EQ(desktop.prompts(), 0u);
  EXPECT_EQ(setupScreen().body, message::desktopWideAccessibility);
  press(setupScreen().actions, "Allow Accessibility");
  EXPECT_EQ(desktop.prompts(), 1u);
  desktop.setTrusted(true);
  loop.advance(1.25);
  EXPECT_EQ(flow().step(), SetupStep::desktop);

  // Trust lost after the setup: the reconnect window asks again, only on its button.
  app->setup().dismiss();
  services.setBoolDefault("setupComplete", true);
  desktop.setTrusted(false);
  loop.advance(10);
  EXPECT_TRUE(app->applicationShouldHandleReopen(false));
  ASSERT_EQ(window()->title(), "Reconnect Tallowmere");
  loop.advance(10);
  EXPECT_EQ(desktop.prompts(), 1u);
  press(std::get<ReconnectScreen>(window()->content()->screen()).actions, "Check Again");
  EXPECT_EQ(desktop.prompts(), 2u);
}

TEST_F(SetupWiring, APracticeDropIsNicelyFiledAndFinishingCompletesTheSetup) {
  services.removeDefault("setupComplete");
  services.setBoolDefault("folderReviewPending", true);
  launch();
  for (const char* folder : {"Desktop", "Documents", "Downloads"})
    allow(folder);
  for (int i = 0; i < 3; ++i) {
    loop.advance(1.4);
    loop.drain();
  }
  ASSERT_EQ(flow().step(), SetupStep::ready);
  EXPECT_EQ(setupScreen().title, "You're ready to file.");
  press(setupScreen().actions, "Try a drop");
  EXPECT_EQ(setupScreen().title, "Try a drop in the file manager.");
  ASSERT_EQ(services.opened().size(), 1u);
  EXPECT_TRUE(services.opened()[0].starts_with("file://")) << "the practice folder opens";

  const Url from = tree_("from", {"Sample.txt"});
  const Url root = tree_("root", {"Invoices"});
  openAt(root, {1000, 500});
  ASSERT_TRUE(app->cascade().accept(from.appendingFile("Sample.txt"),
                                    root.appendingFolder("Invoices"), DragOperation::move));
  loop.drain();
  EXPECT_TRUE(flow().didDrop());
  EXPECT_EQ(setupScreen().title, "Nicely filed.");

  press(setupScreen().actions, "Finish setup");
  EXPECT_TRUE(services.boolDefault("setupComplete"));
  EXPECT_FALSE(services.defaults().contains("folderReviewPending"));
  EXPECT_FALSE(flow().active);
  EXPECT_FALSE(window()->visible());
}

TEST_F(SetupWiring, AReconnectThatPassesEveryFolderRestoresAndRefreshes) {
  services.setBoolDefault("folderReviewPending", true);
  launch();
  ASSERT_EQ(window()->title(), "Reconnect Tallowmere");
  loop.drain();
  EXPECT_EQ(flow().step(), SetupStep::desktop);
  EXPECT_EQ(flow().phase(), SetupFlow::Phase::denied);
  allow("Desktop");
  allow("Documents");
  allow("Downloads");
  press(std::get<ReconnectScreen>(window()->content()->screen()).actions, "Check Again");
  loop.drain();
  EXPECT_FALSE(flow().active);
  EXPECT_FALSE(services.defaults().contains("folderReviewPending"));
  EXPECT_FALSE(window()->visible());
  EXPECT_TRUE(services.boolDefault("setupComplete"));
}

TEST_F(SetupWiring, BackFromTheSettingsTheDeniedFolderIsCheckedAgain) {
  services.removeDefault("setupComplete");
  launch();
  loop.advance(1.4);
  loop.drain();
  ASSERT_EQ(flow().phase(), SetupFlow::Phase::denied);
  press(setupScreen().actions, "Open Settings");
  EXPECT_EQ(services.settingsOpened().back(), SettingsPage::folderAccess);
  allow("Desktop");
  app->applicationDidBecomeActive();
  loop.drain();
  EXPECT_EQ(flow().step(), SetupStep::documents);
}

TEST_F(SetupWiring, NoticesOpenFromTheMenuAndFromTheSetupWindow) {
  const std::string privacy = tmp / "privacy.txt";
  writeFile(privacy, "We keep nothing.");
  services.setResource("privacy.txt", privacy);
  services.removeDefault("setupComplete");
  launch();
  setupScreen().privacy->action();
  ASSERT_EQ(windows.made(), 2u);
  EXPECT_EQ(window()->title(), "Privacy Policy");

  const auto item = bar.item()->item("Privacy & Terms");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->action);
  ASSERT_NE(item->submenu, nullptr);
  ASSERT_EQ(item->submenu->items.size(), 2u);
  const auto terms = titled(*item->submenu, "Terms of Use");
  ASSERT_NE(terms, nullptr);
  terms->action(); // no terms.txt
  ASSERT_EQ(services.alerts().size(), 1u);
  EXPECT_EQ(services.alerts()[0].text, "This copy of Tallowmere is missing its Terms of Use.");
}

} // namespace
} // namespace tallowmere::testing
