// The pinned folders, chosen and ordered from the menu; the folders filed into last; the hover
// delay. Each kept in the settings or the state and read back when the program starts again.
#include "tests/app/app_fixture.h"

namespace tallowmere::testing {
namespace {

class Destinations : public AppTest {
protected:
  void restart() {
    app->cascade().closeTree();
    loop.drain();
    app.reset();
    app = App::create({loop, desktop, tree, fs, panels, bar, services, windows});
    app->applicationDidFinishLaunching();
  }
  // The item at this path of titles through the menu and its submenus; null when none.
  std::shared_ptr<MenuItem> at(const std::vector<std::string>& path) {
    const Menu* menu = &bar.item()->open();
    std::shared_ptr<MenuItem> item;
    for (const auto& title : path) {
      if (!menu) return nullptr;
      item = titled(*menu, title);
      if (!item) return nullptr;
      menu = item->submenu.get();
    }
    return item;
  }
  void choose(const std::vector<std::string>& path) {
    const auto item = at(path);
    ASSERT_TRUE(item && item->enabled && item->action) << path.back();
    item->action();
    loop.drain();
  }
  std::vector<std::string> pinnedTitles() {
    std::vector<std::string> titles;
    for (const auto& item : at({"Pinned Folders"})->submenu->items)
      titles.push_back(item->title);
    return titles;
  }
  std::vector<std::string> pinnedPaths() const {
    std::vector<std::string> paths;
    for (const auto& folder : app->destinations().pinned())
      paths.push_back(folder.path());
    return paths;
  }
  std::vector<std::string> recentPaths() const {
    std::vector<std::string> paths;
    for (const auto& folder : app->destinations().recent())
      paths.push_back(folder.path());
    return paths;
  }
  void pin(const std::string& path) {
    choose({"Pin a Folder\u2026"});
    ASSERT_TRUE(windows.choosing());
    EXPECT_EQ(windows.chooserTitle(), "Choose a Folder to Pin");
    windows.answerChooser(path);
  }
};

TEST_F(Destinations, FoldersArePinnedOrderedAndUnpinnedFromTheMenu) {
  launch();
  EXPECT_EQ(pinnedTitles(), std::vector<std::string>{"No Pinned Folders"});
  // Names that a line-based file could break on.
  const std::string odd = tmp / "Line\nbreak \"quoted\"\ttab\\";
  pin(tmp / "A");
  pin(tmp / "B");
  pin(odd);
  pin(tmp / "A"); // pinned already: nothing changes
  choose({"Pin a Folder\u2026"});
  windows.answerChooser(std::nullopt); // cancelled
  EXPECT_EQ(pinnedTitles(), (std::vector<std::string>{tmp / "A", tmp / "B", odd}));
  EXPECT_FALSE(at({"Pinned Folders", tmp / "A", "Move Up"})->enabled) << "first already";
  EXPECT_FALSE(at({"Pinned Folders", odd, "Move Down"})->enabled) << "last already";

  choose({"Pinned Folders", odd, "Move Up"});
  EXPECT_EQ(pinnedPaths(), (std::vector<std::string>{tmp / "A", odd, tmp / "B"}));
  choose({"Pinned Folders", tmp / "A", "Move Down"});
  EXPECT_EQ(pinnedPaths(), (std::vector<std::string>{odd, tmp / "A", tmp / "B"}));
  choose({"Pinned Folders", tmp / "B", "Unpin"});
  EXPECT_EQ(pinnedPaths(), (std::vector<std::string>{odd, tmp / "A"}));
  EXPECT_EQ(services.listDefaults().at("pinnedFolders"),
            (std::vector<std::string>{odd, tmp / "A"}));

  restart();
  EXPECT_EQ(pinnedPaths(), (std::vector<std::string>{odd, tmp / "A"}));
  EXPECT_EQ(pinnedTitles(), (std::vector<std::string>{odd, tmp / "A"}));
  // The card pins through the same lists.
  app->destinations().pin(Url::file(tmp / "C", true));
  app->destinations().pin(Url::file(odd, true));
  EXPECT_EQ(pinnedPaths(), (std::vector<std::string>{odd, tmp / "A", tmp / "C"}));
}

TEST_F(Destinations, APinThatCannotBeStoredHoldsForTheRunAndIsToldOnce) {
  launch();
  services.setStorable(false);
  pin(tmp / "A");
  EXPECT_EQ(pinnedPaths(), std::vector<std::string>{tmp / "A"});
  EXPECT_EQ(diagnostics(), "Settings could not be saved.");
}

TEST_F(Destinations, TheLastEightFoldersFiledIntoComeFirst) {
  std::vector<std::string> folders;
  for (int i = 0; i < 10; ++i)
    folders.push_back("F" + std::to_string(i));
  const Url root = tree_("root", folders);
  tree_("from", {});
  launch();
  const auto file = [&](int i, int into) {
    const std::string name = "n" + std::to_string(i) + ".txt";
    writeFile(tmp / ("from/" + name));
    openAt(root, {400, 500});
    ASSERT_TRUE(app->cascade().accept(Url::file(tmp / ("from/" + name)),
                                      root.appendingFolder(folders[static_cast<std::size_t>(into)]),
                                      DragOperation::move));
    loop.drain();
    app->cascade().closeTree();
    desktop.release();
  };
  for (int i = 0; i < 10; ++i)
    file(i, i);
  file(10, 5); // again into F5: it goes first, once
  std::vector<std::string> expected;
  for (const int i : {5, 9, 8, 7, 6, 4, 3, 2})
    expected.push_back(tmp / ("root/" + folders[static_cast<std::size_t>(i)]));
  EXPECT_EQ(recentPaths(), expected);

  restart();
  EXPECT_EQ(recentPaths(), expected);

  // A damaged file is no recent folders, told once.
  services.setStateFile("recent", "tallowmere recent folders 1\n\"/a\"\nno quotes\n");
  ::testing::internal::CaptureStderr();
  restart();
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(recentPaths().empty());
  EXPECT_NE(told.find("recent"), std::string::npos) << told;
  EXPECT_EQ(told.find('\n'), told.size() - 1) << "one line: " << told;
}

TEST(RecentFolders, AnyFolderNameReadsBack) {
  const std::vector<Url> folders{Url::file("/a\nb\t\"c\\\x01\x7f\xc3", true),
                                 Url::file("/\u00E9t\u00E9/r\u00E9sum\u00E9s", true),
                                 Url::file("/", true)};
  EXPECT_EQ(DestinationFolders::decodeRecent(DestinationFolders::encodeRecent(folders)), folders);
  for (const auto* damaged :
       {"", "tallowmere recent folders 2\n", "tallowmere recent folders 1\n\"a\"\n",
        "tallowmere recent folders 1\n\"/a\\q\"\n", "tallowmere recent folders 1\n\"/a\""}) {
    EXPECT_THROW(DestinationFolders::decodeRecent(damaged), std::runtime_error) << damaged;
  }
}

TEST_F(Destinations, TheHoverDelayScalesTheRestAndTheDwellAndIsKept) {
  const Url root = tree_("root", {"Deeper"});
  tree_("root/Deeper", {"Inside"});
  launch();
  EXPECT_TRUE(at({"Hover Delay", "Normal"})->checked);
  const struct {
    const char* choice;
    const char* stored;
    double dwell;
  } cases[] = {{"Relaxed", "relaxed", 0.36}, {"Quick", "quick", 0.108}, {"Normal", "normal", 0.18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    choose({"Hover Delay", c.choice});
    EXPECT_TRUE(at({"Hover Delay", c.choice})->checked);
    EXPECT_EQ(services.textDefaults().at("hoverDelay"), c.stored);
    openAt(root, {400, 500});
    app->cascade().hover(card(0), Destination::Hit::row(0));
    loop.advance(c.dwell * 0.9);
    loop.drain();
    EXPECT_EQ(app->cascade().views().size(), 1u) << "still dwelling";
    loop.advance(c.dwell * 0.2);
    loop.drain();
    EXPECT_EQ(app->cascade().views().size(), 2u) << "opened";
    app->cascade().closeTree();
    desktop.release();
  }
  choose({"Hover Delay", "Relaxed"});
  EXPECT_EQ(app->probe()->restScale, 2.0);
  restart();
  EXPECT_EQ(app->hoverDelay(), HoverDelay::relaxed);
  EXPECT_EQ(app->probe()->restScale, 2.0);
  EXPECT_TRUE(at({"Hover Delay", "Relaxed"})->checked);
  EXPECT_FALSE(at({"Hover Delay", "Normal"})->checked);
}

} // namespace
} // namespace tallowmere::testing
