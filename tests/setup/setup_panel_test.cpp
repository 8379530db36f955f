#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_services.h"
#include "platform/sim/sim_windows.h"
#include "setup/setup_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tallowmere::testing {
namespace {

struct SetupPanelTest : ::testing::Test {
  SetupPanelTest() {
    panel->flow->granted = [this] { return trusted; };
    panel->flow->check = [](UserFolder, std::function<void(FolderAccess)>) {};
    panel->flow->didFinish = [this] { ++finished; };
  }

  SimWindows::SimWindow& shown() { return *windows.windows().back(); }
  bool showsSetup() { return std::holds_alternative<SetupScreen>(shown().content()->screen()); }

  SimLoop loop;
  SimServices services;
  SimWindows windows;
  std::shared_ptr<SetupPanel> panel = SetupPanel::create(loop, services, windows);
  bool trusted = false;
  int finished = 0;
};

TEST_F(SetupPanelTest, TheSetupWindowIsBuiltCentredAndBroughtForwardByTheFlow) {
  services.setFullUserName("Ann Lee");
  panel->show(false);
  ASSERT_EQ(windows.made(), 1u);
  const auto& window = shown();
  EXPECT_EQ(window.title(), "Set up Tallowmere");
  EXPECT_EQ(window.frame().size, (Size{574, 506}));
  EXPECT_EQ(window.centred(), 1u);
  EXPECT_TRUE(window.visible()) << "the flow's first step calls focus";
  EXPECT_EQ(windows.key(), &window);
  EXPECT_GE(services.activations(), 1u);
  WindowStyle style;
  style.fullSizeContent = style.titleHidden = style.transparentTitleBar = true;
  style.movableByBackground = true;
  EXPECT_EQ(window.style(), style);
  EXPECT_FALSE(window.style().resizable);
  ASSERT_TRUE(showsSetup());
  EXPECT_EQ(std::get<SetupScreen>(window.content()->screen()).title, "Hi, Ann.");
  EXPECT_TRUE(panel->flow->active);
  EXPECT_FALSE(panel->flow->reconnecting());
}

TEST_F(SetupPanelTest, ASecondShowWhileActiveOnlyFocuses) {
  panel->show(false);
  shown().hide();
  const auto fronted = shown().fronted();
  panel->flow->skipped = {SetupStep::desktop};
  panel->show(true);
  EXPECT_EQ(windows.made(), 1u) << "not rebuilt";
  EXPECT_EQ(shown().fronted(), fronted + 1);
  EXPECT_TRUE(shown().visible());
  EXPECT_FALSE(panel->flow->reconnecting()) << "not restarted";
  EXPECT_EQ(panel->flow->skipped(), std::set<SetupStep>{SetupStep::desktop});
}

TEST_F(SetupPanelTest, TheSameKindIsReusedAndTheOtherKindRebuilds) {
  panel->show(true);
  ASSERT_EQ(windows.made(), 1u);
  EXPECT_EQ(shown().title(), "Reconnect Tallowmere");
  EXPECT_EQ(shown().frame().size, (Size{510, 288}));
  EXPECT_TRUE(std::holds_alternative<ReconnectScreen>(shown().content()->screen()));

  panel->dismiss();
  EXPECT_FALSE(panel->flow->active);
  EXPECT_FALSE(shown().visible());
  shown().setFrame({{10, 20}, {510, 288}}); // moved by the user meanwhile
  panel->show(true);
  EXPECT_EQ(windows.made(), 1u);
  EXPECT_EQ(shown().frame().origin, (Point{10, 20}));
  EXPECT_TRUE(shown().visible());

  panel->dismiss();
  panel->show(false);
  EXPECT_EQ(windows.made(), 2u);
  EXPECT_EQ(windows.windows().size(), 1u) << "the reconnect window is let go";
  EXPECT_EQ(shown().frame().size, (Size{574, 506}));
  EXPECT_TRUE(showsSetup());
  EXPECT_TRUE(shown().visible());
}

TEST_F(SetupPanelTest, ClosingOnTheReadyScreenWithTrustFinishes) {
  const struct {
    SetupStep step;
    bool trusted;
    int finished;
  } cases[] = {
      {SetupStep::ready, true, 1},
      {SetupStep::ready, false, 0},
      {SetupStep::downloads, true, 0},
      {SetupStep::accessibility, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step.title());
    finished = 0;
    trusted = c.trusted;
    panel->show(false);
    panel->flow->step = c.step;
    shown().close();
    EXPECT_EQ(finished, c.finished) << c.step.title();
    EXPECT_FALSE(panel->flow->active) << c.step.title();
    EXPECT_FALSE(shown().visible());
  }
}

TEST_F(SetupPanelTest, AWindowOfAGonePanelTellsNobody) {
  panel->show(false);
  SimWindows::SimWindow* window = &shown();
  const auto flow = panel->flow;
  const auto focus = flow->focus;
  const std::unique_ptr<Window> kept = std::move(panel->window);
  panel.reset();
  window->close(); // the delegate holds the panel weakly
  focus();         // and so does the focus closure
  EXPECT_TRUE(flow->active);
}

} // namespace
} // namespace tallowmere::testing
