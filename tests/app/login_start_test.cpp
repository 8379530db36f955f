// Starting with the desktop session: the tray menu's item and the setup's ready card switch the
// session's autostart entry, which the controller reads back at launch.
#include "tests/app/app_fixture.h"

#include "app/messages.h"
#include "setup/messages.h"

#include <variant>

namespace tallowmere::testing {
namespace {

class LoginStartTest : public AppTest {
protected:
  const MenuItem& item() { return menuItem(message::startAtLogin); }
  SetupScreen readyScreen() {
    app->showSetup();
    app->setup().flow->step = SetupStep::ready;
    const auto* window = sim.windows.windows().back();
    return std::get<SetupScreen>(window->content()->screen());
  }
};

TEST_F(LoginStartTest, OffUntilTheUserTurnsItOn) {
  launch();
  EXPECT_FALSE(item().checked);
  EXPECT_TRUE(item().enabled);
  EXPECT_FALSE(app->loginStart().on());
  EXPECT_FALSE(services.startsAtLogin());
  EXPECT_TRUE(services.loginChanges().empty()) << "the launch writes nothing";
  EXPECT_FALSE(readyScreen().startAtLogin);
}

TEST_F(LoginStartTest, TheMenuWritesTheEntryAndRemovesItAgain) {
  launch();
  EXPECT_TRUE(bar.item()->choose(message::startAtLogin));
  EXPECT_EQ(services.loginChanges(), std::vector<bool>{true});
  EXPECT_TRUE(services.startsAtLogin());
  EXPECT_TRUE(bar.item()->item(message::startAtLogin)->checked);
  EXPECT_TRUE(item().checked) << "as the menu opens";
  EXPECT_TRUE(app->setup().flow->startAtLogin()) << "the ready card follows";

  EXPECT_TRUE(bar.item()->choose(message::startAtLogin));
  EXPECT_EQ(services.loginChanges(), (std::vector<bool>{true, false}));
  EXPECT_FALSE(services.startsAtLogin());
  EXPECT_FALSE(item().checked);
  EXPECT_FALSE(app->setup().flow->startAtLogin());
}

TEST_F(LoginStartTest, TheLaunchReadsWhatTheSessionWillDo) {
  services.setStartsAtLogin(true);
  launch();
  EXPECT_TRUE(app->loginStart().on());
  EXPECT_TRUE(item().checked);
  EXPECT_TRUE(readyScreen().startAtLogin);
  EXPECT_EQ(services.loginChanges(), std::vector<bool>{true}) << "only the test's own";
}

TEST_F(LoginStartTest, TheReadyCardSwitchesItAndTheMenuFollows) {
  services.removeDefault("setupComplete");
  launch();
  const SetupScreen screen = readyScreen();
  EXPECT_EQ(screen.startAtLoginTitle, message::startAtLogin);
  ASSERT_TRUE(screen.setStartAtLogin);
  screen.setStartAtLogin(true);
  EXPECT_TRUE(services.startsAtLogin());
  EXPECT_TRUE(readyScreen().startAtLogin);
  EXPECT_TRUE(bar.item()->item(message::startAtLogin)->checked);

  readyScreen().setStartAtLogin(false);
  EXPECT_EQ(services.loginChanges(), (std::vector<bool>{true, false}));
  EXPECT_FALSE(readyScreen().startAtLogin);
  EXPECT_FALSE(item().checked);
}

// A configuration folder that takes nothing: the switch stays as the session will act, and the
// status text says why.
TEST_F(LoginStartTest, AChangeThatCannotBeMadeLeavesTheSwitchAsItWas) {
  launch();
  services.setStorable(false);
  EXPECT_TRUE(bar.item()->choose(message::startAtLogin));
  EXPECT_EQ(services.loginChanges(), std::vector<bool>{true}) << "asked for";
  EXPECT_FALSE(services.startsAtLogin());
  EXPECT_FALSE(item().checked);
  EXPECT_EQ(diagnostics(), message::startAtLoginNotChanged);
  readyScreen().setStartAtLogin(true);
  EXPECT_FALSE(readyScreen().startAtLogin);
  EXPECT_FALSE(app->loginStart().on());
}

} // namespace
} // namespace tallowmere::testing
