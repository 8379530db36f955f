#include "tests/app/app_fixture.h"

#include "app/command_line.h"

#include <filesystem>
#include <sstream>

namespace tallowmere::testing {
namespace {

// The real program, launched first in its session, and a later launch that asks it.
class Requests : public AppTest {
protected:
  void SetUp() override {
    root = tree_("root", {"Dest"});
    from = tree_("from", {"report.txt"});
    launch();
  }

  // What `tallowmere --option` would print and end with.
  int ask(Request request) {
    out.str("");
    err.str("");
    return handOver(request, later, out, err);
  }

  // A drop of report.txt into Dest, filed.
  void drop(DragOperationMask operation = DragOperation::move) {
    openAt(root, {400, 500});
    ASSERT_TRUE(app->cascade().accept(item(), dest(), operation));
    loop.drain();
    app->cascade().closeTree();
    desktop.release();
  }

  Url dest() const { return root.appendingFolder("Dest"); }
  Url item() const { return from.appendingFile("report.txt"); }
  std::string filed() const { return dest().path() + "/report.txt"; }

  Url root = Url::file("/");
  Url from = Url::file("/");
  SimLaunchChannel later{loop, launches};
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(Requests, UndoWithNothingToUndoIsRefused) {
  EXPECT_EQ(ask(Request::undo), 1);
  EXPECT_EQ(err.str(), "tallowmere: nothing to undo\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(Requests, UndoWaitsForTheUndoAndTellsItsOutcome) {
  drop();
  ASSERT_TRUE(std::filesystem::exists(filed()));
  EXPECT_EQ(ask(Request::undo), 0);
  EXPECT_EQ(out.str(), "Move undone\n");
  EXPECT_TRUE(std::filesystem::exists(item().path()));
  EXPECT_EQ(diagnostics(), "Move undone");
  // Once undone, the receipt is gone, as the menu's disabled item says.
  EXPECT_EQ(ask(Request::undo), 1);
  EXPECT_EQ(err.str(), "tallowmere: nothing to undo\n");
}

TEST_F(Requests, AnUndoThatTheReceiptRefusesTellsItsReasonAndKeepsTheReceipt) {
  drop();
  std::filesystem::remove(filed());
  writeFile(filed(), "another");
  EXPECT_EQ(ask(Request::undo), 1);
  ASSERT_FALSE(services.alerts().empty()) << "the alert as from the menu";
  EXPECT_EQ(err.str(), "tallowmere: " + services.alerts().back().text + "\n");
  EXPECT_EQ(diagnostics(), "Undo cancelled");
  EXPECT_TRUE(app->filer().receipt());
}

TEST_F(Requests, NothingIsUndoneRevealedOrQuitWhileBusy) {
  drop();
  holdWorkWithoutCascade();
  for (const Request request : {Request::undo, Request::reveal, Request::quit}) {
    EXPECT_EQ(ask(request), 1);
    EXPECT_EQ(err.str(), "tallowmere: a drop or an undo is running; try again once it is done\n");
  }
  EXPECT_EQ(services.terminations(), 0u);
  EXPECT_TRUE(services.revealed().empty());
  finishWork();
  EXPECT_EQ(ask(Request::undo), 0) << "the held copy's receipt";
}

TEST_F(Requests, StatusPrintsTheStatusTextAndTheLastDrop) {
  EXPECT_EQ(ask(Request::status), 0);
  EXPECT_EQ(out.str(), diagnostics() + "\nLast drop: none\n");
  drop();
  EXPECT_EQ(ask(Request::status), 0);
  EXPECT_EQ(out.str(), "Moved file\nLast drop: " + filed() + " (can be undone)\n");
  ASSERT_EQ(ask(Request::undo), 0);
  EXPECT_EQ(ask(Request::status), 0);
  EXPECT_EQ(out.str(), "Move undone\nLast drop: " + item().path() + "\n");
}

TEST_F(Requests, RevealShowsTheLastDropInTheFileManager) {
  EXPECT_EQ(ask(Request::reveal), 1);
  EXPECT_EQ(err.str(), "tallowmere: nothing to reveal\n");
  drop();
  EXPECT_EQ(ask(Request::reveal), 0);
  EXPECT_EQ(out.str(), "");
  ASSERT_EQ(services.revealed().size(), 1u);
  EXPECT_EQ(services.revealed()[0], std::vector<std::string>{filed()});
  services.setReveals(false);
  EXPECT_EQ(ask(Request::reveal), 1);
  EXPECT_EQ(err.str(), "tallowmere: the file manager could not show the last drop\n");
}

TEST_F(Requests, PauseAndResumeAsTheMenuDoesAndTwiceIsOnce) {
  const std::string listening = diagnostics();
  EXPECT_EQ(ask(Request::pause), 0);
  EXPECT_TRUE(app->paused());
  EXPECT_EQ(diagnostics(), "Paused");
  EXPECT_FALSE(app->probe()->enabled());
  EXPECT_EQ(ask(Request::pause), 0);
  EXPECT_TRUE(app->paused()) << "still paused";
  EXPECT_EQ(ask(Request::resume), 0);
  EXPECT_FALSE(app->paused());
  EXPECT_EQ(diagnostics(), listening);
  EXPECT_EQ(ask(Request::resume), 0);
  EXPECT_FALSE(app->paused());
  EXPECT_EQ(out.str() + err.str(), "");
}

TEST_F(Requests, PauseAndResumeWaitForAccessibilityAsTheMenuDoes) {
  desktop.setTrusted(false);
  loop.advance(1.25);
  ASSERT_FALSE(app->trusted());
  for (const Request request : {Request::pause, Request::resume}) {
    EXPECT_EQ(ask(request), 1);
    EXPECT_EQ(err.str(),
              "tallowmere: not watching the file manager: accessibility access is needed first\n");
  }
  EXPECT_FALSE(app->paused());
}

TEST_F(Requests, QuitAnswersAndEndsTheProgram) {
  EXPECT_EQ(ask(Request::quit), 0);
  EXPECT_EQ(services.terminations(), 1u);
  EXPECT_EQ(out.str() + err.str(), "");
}

TEST_F(Requests, APlainLaunchAgainPrintsTheMenuWhenNoWindowIsDue) {
  EXPECT_EQ(startOrHandOver(later, out, err), 0);
  EXPECT_FALSE(later.claimed());
  const std::string printed = out.str();
  EXPECT_TRUE(printed.starts_with("Tallowmere runs already, in the panel\u2019s tray. Its menu:\n"
                                  "    " +
                                  diagnostics() +
                                  "\n"
                                  "    Always Copy\n"
                                  "    Reveal Last Drop (not now)\n"
                                  "    Undo Last Move or Copy (not now)\n"))
      << printed;
  EXPECT_TRUE(printed.ends_with("    Quit Tallowmere\n")) << printed;
  EXPECT_EQ(bar.item()->opened(), 0u) << "the tray's menu stays closed";

  ASSERT_TRUE(bar.item()->choose("Always Copy"));
  drop();
  out.str("");
  EXPECT_EQ(startOrHandOver(later, out, err), 0);
  EXPECT_NE(out.str().find("  \u2713 Always Copy\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("    Reveal Last Drop\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("    Undo Last Move\n"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
}

TEST_F(Requests, APlainLaunchAgainBringsUpTheSetupWindow) {
  services.removeDefault("setupComplete");
  app->showSetup();
  ASSERT_TRUE(app->setup().flow->active);
  EXPECT_EQ(startOrHandOver(later, out, err), 0);
  EXPECT_EQ(out.str(), "Tallowmere runs already; its window is in front.\n");
  EXPECT_EQ(windows.made(), 1u) << "the same window";
}

// Asked before the launch finished, the program answers once it stands.
TEST(RequestsBeforeLaunch, WaitForTheLaunch) {
  StateFolder state;
  TemporaryFolder tmp;
  SimPlatform sim{tmp.path(), std::nullopt};
  sim.services.setBoolDefault("setupComplete", true);
  ASSERT_TRUE(sim.launches.claim());
  SimLaunchChannel later{sim.loop, sim.launches};
  std::optional<Answer> answer;
  EXPECT_ANY_THROW(answer = later.send(Request::status)) << "nothing answers yet";
  const auto app = App::create({sim.loop, sim.desktop, sim.tree, sim.fs, sim.panels, sim.bar,
                                sim.services, sim.windows, &sim.launches});
  app->applicationDidFinishLaunching();
  answer = later.send(Request::status);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->refused);
  EXPECT_TRUE(answer->text.ends_with("Last drop: none\n")) << answer->text;
}

} // namespace
} // namespace tallowmere::testing
