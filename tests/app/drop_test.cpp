#include "tests/app/app_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/scoped_environment.h"

#include <filesystem>

namespace tallowmere::testing {
namespace {

// What a card hands the controller of a drag.
class FakeDrag final : public DragInfo {
public:
  std::size_t items = 1;
  bool fileURL = true;
  DragOperationMask mask = DragOperation::copy | DragOperation::generic | DragOperation::move;

  Point draggingLocation() const override { return {}; }
  Point convertToView(Point at) const override { return at; }
  std::size_t itemCount() const override { return items; }
  bool offersFileURL() const override { return fileURL; }
  DragOperationMask sourceOperationMask() const override { return mask; }
  std::vector<Url> readFileURLs() override { return {}; }
};

class Drop : public AppTest {
protected:
  void SetUp() override {
    root = tree_("root", {"Dest", "Files"});
    tree_("root/Dest", {"Inner"});
    tree_("root/Dest/Inner", {"Deep"});
    tree_("root/Files", {"a.txt", "b.txt"});
    from = tree_("from", {"report.txt", "Project"});
    writeFile(tmp / "from/Project/inside.txt", "inside");
    launch();
    openAt(root, {400, 500});
  }
  Url dest() const { return root.appendingFolder("Dest"); }
  Url item() const { return from.appendingFile("report.txt"); }
  Url root = Url::file("/");
  Url from = Url::file("/");
};

TEST_F(Drop, TheOperationFollowsTheSourceTheKeysAndTheSettings) {
  using namespace DragOperation;
  constexpr std::uint64_t ctrl = Modifier::copy, shift = Modifier::move;
  const struct {
    const char* what;
    std::size_t items;
    bool fileURL;
    DragOperationMask mask;
    bool copyOnly;
    std::uint64_t keys;
    DragOperationMask offered;
  } cases[] = {
      {"generic and move", 1, true, copy | generic | move, false, 0, generic},
      {"move only", 1, true, move, false, 0, move},
      {"copy only", 1, true, copy, false, 0, copy},
      {"nothing allowed", 1, true, none, false, 0, none},
      {"Always Copy", 1, true, copy | generic | move, true, 0, copy},
      {"Always Copy without copy", 1, true, generic | move, true, 0, none},
      {"Always Copy over Shift", 1, true, copy | generic | move, true, shift, copy},
      {"Ctrl held", 1, true, copy | generic | move, false, ctrl, copy},
      {"Ctrl without copy", 1, true, move, false, ctrl, none},
      {"Ctrl over Shift", 1, true, copy | generic | move, false, ctrl | shift, copy},
      {"Shift held", 1, true, copy | generic | move, false, shift, generic},
      {"Shift with move only", 1, true, copy | move, false, shift, move},
      {"Shift without move", 1, true, copy, false, shift, none},
      // The file manager's own copy key leaves its drag allowing copying alone.
      {"the source narrowed to copying", 1, true, copy, false, 0, copy},
      {"the source narrowed to moving", 1, true, generic | move, false, 0, generic},
      {"two items", 2, true, copy | move, false, 0, none},
      {"two items, Ctrl held", 2, true, copy | move, false, ctrl, none},
      {"no items", 0, true, copy | move, false, 0, none},
      {"no file URL", 1, false, copy | move, false, 0, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDrag drag;
    drag.items = c.items;
    drag.fileURL = c.fileURL;
    drag.mask = c.mask;
    app->saveCopy(c.copyOnly);
    services.setModifiers(c.keys);
    EXPECT_EQ(app->cascade().operation(drag), c.offered) << c.what;
  }
  FakeDrag drag;
  services.setModifiers(0);
  app->saveCopy(false);
  holdWork(dest());
  EXPECT_EQ(app->cascade().operation(drag), none) << "busy";
  finishWork();
  app->cascade().closeTree();
  EXPECT_EQ(app->cascade().operation(drag), none) << "no cascade";
}

TEST_F(Drop, RefusalsChangeNothing) {
  EXPECT_FALSE(app->cascade().accept(item(), dest(), DragOperation::none));
  EXPECT_FALSE(app->cascade().accept(item(), Url::file("/", true), DragOperation::move));
  holdWork(dest());
  EXPECT_FALSE(app->cascade().accept(item(), dest(), DragOperation::move));
  finishWork();
  app->cascade().closeTree();
  EXPECT_FALSE(app->cascade().accept(item(), dest(), DragOperation::move));
  EXPECT_FALSE(app->cascade().completed());
  EXPECT_TRUE(std::filesystem::exists(item().path()));
}

TEST_F(Drop, AMoveIsFiledKeptAndTheCascadeClosesAfterwards) {
  dwellOn(0, 0); // Dest opens as the next card
  dwellOn(1, 0); // and Inner below it
  ASSERT_EQ(app->cascade().views().size(), 3u);
  ASSERT_TRUE(app->cascade().accept(item(), dest(), DragOperation::generic));
  EXPECT_EQ(app->cascade().views().size(), 2u) << "the cards below the destination's own close";
  EXPECT_TRUE(app->filer().busy());
  EXPECT_TRUE(app->cascade().completed());
  EXPECT_EQ(diagnostics(), "Moving\u2026");
  EXPECT_FALSE(app->cascade().accept(from.appendingFile("other"), dest(), DragOperation::move))
      << "a second drop waits for the first";
  loop.drain();
  EXPECT_FALSE(app->filer().busy());
  EXPECT_EQ(diagnostics(), "Moved file");
  ASSERT_TRUE(app->filer().receipt());
  EXPECT_TRUE(app->filer().receipt()->moved());
  EXPECT_EQ(app->filer().lastResult()->path(), dest().path() + "/report.txt");
  EXPECT_TRUE(std::filesystem::exists(dest().path() + "/report.txt"));
  loop.advance(0.64);
  EXPECT_EQ(app->cascade().views().size(), 2u);
  loop.advance(0.02);
  EXPECT_TRUE(app->cascade().views().empty());
  EXPECT_FALSE(app->cascade().completed());
}

TEST_F(Drop, ASlowTransferClosesTheCascadeButStillReports) {
  loop.hold(SimLoop::globalLabel);
  ASSERT_TRUE(app->cascade().accept(from.appendingFolder("Project"), dest(), DragOperation::copy));
  EXPECT_EQ(diagnostics(), "Copying\u2026");
  loop.advance(0.79);
  EXPECT_FALSE(app->cascade().views().empty());
  loop.advance(0.02);
  EXPECT_TRUE(app->cascade().views().empty());
  loop.release(SimLoop::globalLabel);
  loop.drain();
  EXPECT_EQ(diagnostics(), "Copied folder");
  ASSERT_TRUE(app->filer().receipt());
  EXPECT_FALSE(app->filer().receipt()->moved());
  EXPECT_EQ(readFile(dest().path() + "/Project/inside.txt"), "inside");
}

TEST_F(Drop, AFailedTransferAlertsAndKeepsThePreviousReceipt) {
  ASSERT_TRUE(app->cascade().accept(item(), dest(), DragOperation::move));
  loop.drain();
  const auto kept = app->filer().receipt();
  ASSERT_TRUE(kept);
  openAt(root, {400, 500});
  writeFile(tmp / "from/report.txt", "again");
  ASSERT_TRUE(app->cascade().accept(item(), dest(), DragOperation::move));
  loop.drain();
  EXPECT_EQ(diagnostics(), "Transfer failed");
  ASSERT_EQ(services.alerts().size(), 1u);
  EXPECT_EQ(services.alerts()[0].title, "Tallowmere");
  EXPECT_EQ(services.alerts()[0].text,
            "\u201Creport.txt\u201D already exists in Dest. Nothing was replaced.");
  EXPECT_TRUE(app->cascade().views().empty());
  EXPECT_EQ(app->filer().receipt()->output(), kept->output());
  EXPECT_FALSE(app->filer().busy());
}

TEST_F(Drop, AFileCardShowsTheFiledItemAsItsFirstRow) {
  dwellOn(0, 1); // Files: a card of file rows
  ASSERT_EQ(app->cascade().views().size(), 2u);
  const auto files = root.appendingFolder("Files");
  const std::size_t rows = card(1).rows.size();
  ASSERT_TRUE(app->cascade().accept(item(), files, DragOperation::move));
  loop.drain();
  EXPECT_EQ(card(1).rows.size(), rows);
  EXPECT_EQ(card(1).rows[0].title, "report.txt");
  EXPECT_EQ(card(1).rows[0].date, "Now");
  EXPECT_TRUE(card(1).rows[0].detail);
  EXPECT_EQ(card(1).rows[0].folder->path(), files.path());
  EXPECT_EQ(card(1).selected(), 0);
}

TEST_F(Drop, ADropThatCannotBeVerifiedCannotBeUndone) {
  ASSERT_TRUE(app->cascade().accept(item(), dest(), DragOperation::move));
  loop.drain();
  ASSERT_TRUE(app->filer().receipt());

  // The same road, with the read of the filed item failing after the rename.
  FaultyFileSystem faulty(fs);
  const auto other = App::create({loop, desktop, tree, faulty, panels, bar, services, windows});
  other->applicationDidFinishLaunching();
  desktop.press({400, 500});
  other->cascade().probeOpen(root, {400, 500});
  loop.drain();
  // An earlier drop of its own, which can be undone.
  writeFile(tmp / "from/first.txt");
  ASSERT_TRUE(
      other->cascade().accept(from.appendingFile("first.txt"), dest(), DragOperation::move));
  loop.drain();
  ASSERT_TRUE(other->filer().receipt());
  writeFile(tmp / "from/second.txt");
  faulty.before(FaultyFileSystem::Call::renameExclusive, "/second.txt",
                [&](FaultyFileSystem::Call, const std::string&) {
                  faulty.fail(FaultyFileSystem::Call::status, "/Dest/second.txt", EIO);
                });
  ASSERT_TRUE(
      other->cascade().accept(from.appendingFile("second.txt"), dest(), DragOperation::move));
  loop.drain();
  EXPECT_EQ(other->statusMenu().diagnostics(), "Moved file. Undo unavailable");
  EXPECT_FALSE(other->filer().receipt()) << "the earlier receipt is not undone instead";
  other->cascade().closeTree();
}

TEST_F(Drop, UndoMovesBackOrTrashesAndRefusesWhatChanged) {
  ASSERT_TRUE(app->cascade().accept(item(), dest(), DragOperation::move));
  loop.drain();
  app->filer().undo();
  EXPECT_EQ(diagnostics(), "Restoring\u2026");
  EXPECT_TRUE(app->filer().busy());
  loop.drain();
  EXPECT_EQ(diagnostics(), "Move undone");
  EXPECT_FALSE(app->filer().receipt());
  EXPECT_EQ(app->filer().lastResult()->path(), item().path());
  EXPECT_TRUE(std::filesystem::exists(item().path()));
  app->filer().reveal();
  ASSERT_EQ(services.revealed().size(), 1u);
  EXPECT_EQ(services.revealed()[0], std::vector<std::string>{item().path()});
  app->filer().undo(); // nothing left to undo
  EXPECT_EQ(diagnostics(), "Move undone");

  // A copy whose copy was changed is kept, and the receipt with it.
  openAt(root, {400, 500});
  ASSERT_TRUE(app->cascade().accept(from.appendingFolder("Project"), dest(), DragOperation::copy));
  loop.drain();
  writeFile(dest().path() + "/Project/.hidden", "added");
  app->filer().undo();
  EXPECT_EQ(diagnostics(), "Checking copy\u2026");
  loop.drain();
  EXPECT_EQ(diagnostics(), "Undo cancelled");
  EXPECT_EQ(services.alerts().back().text,
            "The copy changed after the drop. It has been left in place.");
  EXPECT_TRUE(app->filer().receipt());
  EXPECT_TRUE(std::filesystem::exists(dest().path() + "/Project/.hidden"));
}

TEST_F(Drop, AnUntouchedCopyGoesToTheTrash) {
  const std::string data = tmp / "data";
  makeFolders(data);
  const ScopedEnvironment dataHome("XDG_DATA_HOME", data);
  ASSERT_TRUE(app->cascade().accept(item(), dest(), DragOperation::copy));
  loop.drain();
  EXPECT_EQ(diagnostics(), "Copied file");
  app->filer().undo();
  loop.drain();
  EXPECT_EQ(diagnostics(), "Copy moved to Trash");
  EXPECT_FALSE(app->filer().lastResult());
  EXPECT_FALSE(std::filesystem::exists(dest().path() + "/report.txt"));
  EXPECT_TRUE(std::filesystem::exists(data + "/Trash/files/report.txt"));
  EXPECT_FALSE(menuItem("Reveal Last Drop").enabled) << "nothing left to reveal";
}

TEST_F(Drop, ThePracticeFolderIsMadeAnewAndOpened) {
  app->openTest();
  app->openTest();
  std::vector<std::string> made;
  for (const auto& name : entryNames(tmp.path())) {
    if (name.starts_with("Tallowmere Test ")) made.push_back(name);
  }
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].size(), std::string("Tallowmere Test ").size() + 5);
  const std::string practice = tmp / made[0];
  EXPECT_EQ(readFile(practice + "/Sample.txt"), "Disposable drag test");
  EXPECT_EQ(readFile(practice + "/Sample Folder/Notes/Welcome.txt"), "A file inside a folder");
  for (const auto* folder :
       {"Clients/Juniper Studio/2026/Invoices", "Clients/Juniper Studio/2026/Receipts",
        "Clients/Juniper Studio/2025", "Clients/Archive", "Clients/Northwind"})
    EXPECT_TRUE(std::filesystem::is_directory(practice + "/" + folder)) << folder;
  ASSERT_EQ(services.opened().size(), 2u);
  EXPECT_TRUE(services.opened()[0].starts_with("file://" + tmp.path() + "/Tallowmere%20Test%20"));

  // A temporary folder where nothing can be made, even by the administrator.
  services.setTemporaryFolder("/proc/tallowmere");
  app->openTest();
  ASSERT_EQ(services.alerts().size(), 1u);
  EXPECT_EQ(services.opened().size(), 2u) << "no window after a failure";
}

} // namespace
} // namespace tallowmere::testing
