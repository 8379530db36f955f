#include "platform/posix/tree_copy.h"
#include "tests/app/app_fixture.h"
#include "tests/support/tree_image.h"

#include <filesystem>

namespace tallowmere::testing {
namespace {

// The session ends, or the user presses Ctrl-C, while the program is idle or filing a drop.
class Ending : public AppTest {
protected:
  void SetUp() override {
    root = tree_("root", {"Dest"});
    from = tree_("from", {"report.txt", "Project"});
    tree_("from/Project", {"Sub", "inside.txt"});
    writeFile(tmp / "from/Project/Sub/deep.txt", "deep");
    launch();
    loop.drain();
    openAt(root, {400, 500});
  }
  // The cancellation is for the whole process; the next test copies again.
  void TearDown() override { resumeCopies(); }
  Url dest() const { return root.appendingFolder("Dest"); }
  Url root = Url::file("/");
  Url from = Url::file("/");
};

TEST_F(Ending, WithNothingRunningTheProgramEndsAtOnce) {
  app->terminateRequested();
  EXPECT_EQ(services.terminations(), 1u);
}

TEST_F(Ending, ACopyIsRolledBackAndTheProgramEndsOnceItCameBack) {
  const TreeImage source = imageOf(tmp / "from");
  loop.hold(SimLoop::globalLabel);
  ASSERT_TRUE(app->cascade().accept(from.appendingFolder("Project"), dest(), DragOperation::copy));
  app->terminateRequested();
  EXPECT_EQ(services.terminations(), 0u) << "the copy's own cleanup must run first";
  EXPECT_TRUE(app->filer().busy());
  app->quit();
  EXPECT_EQ(services.terminations(), 0u);

  loop.release(SimLoop::globalLabel);
  loop.drain();
  EXPECT_EQ(services.terminations(), 1u);
  EXPECT_TRUE(services.alerts().empty()) << "no alert stands in the way of the end";
  EXPECT_FALSE(app->filer().busy());
  EXPECT_EQ(entryNames(dest().path()), std::vector<std::string>{})
      << "neither the copy nor its staging folder stays";
  EXPECT_EQ(imageOf(tmp / "from"), source);
}

TEST_F(Ending, AMoveFinishesAndThenTheProgramEnds) {
  loop.hold(SimLoop::globalLabel);
  ASSERT_TRUE(app->cascade().accept(from.appendingFile("report.txt"), dest(), DragOperation::move));
  app->terminateRequested();
  EXPECT_EQ(services.terminations(), 0u);
  loop.release(SimLoop::globalLabel);
  loop.drain();
  EXPECT_EQ(services.terminations(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dest().path() + "/report.txt"));
}

TEST_F(Ending, AnUndoFinishesAndThenTheProgramEnds) {
  ASSERT_TRUE(app->cascade().accept(from.appendingFile("report.txt"), dest(), DragOperation::move));
  loop.drain();
  ASSERT_TRUE(app->filer().receipt());
  loop.hold(SimLoop::globalLabel);
  app->filer().undo();
  ASSERT_TRUE(app->filer().busy());
  app->terminateRequested();
  EXPECT_EQ(services.terminations(), 0u);
  loop.release(SimLoop::globalLabel);
  loop.drain();
  EXPECT_EQ(services.terminations(), 1u);
  EXPECT_TRUE(std::filesystem::exists(tmp / "from/report.txt")) << "the undo went through";
}

} // namespace
} // namespace tallowmere::testing
