#include "demo/world.h"
#include "tests/support/state_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tallowmere::testing {
namespace {

// The whole program on the simulated desktop, a drag from an editor's window rather than the
// file manager, and the edge zone on the middle third of the right edge.
class ZoneRoad : public ::testing::Test {
protected:
  static constexpr Point inEditor{1000, 800};
  static constexpr Point inZone{1437, 450};
  inline static const Application editor{"org.example.Editor", 77};

  ZoneRoad() : world(tmp.path()) {
    makeFolders(tmp / "Shown/Elsewhere");
    world.showFolder(Url::file(tmp / "Shown", true));
  }

  Url folder(const std::string& below) { return tmp.madeFolder(below); }
  Url file(const std::string& below) { return tmp.madeFile(below, "notes"); }
  DestinationFolders& lists() { return world.app->destinations(); }
  const Cascade& cascade() const { return world.app->cascade(); }
  const EdgeZone& zone() const { return world.app->zone(); }

  // Picks the item up in the editor and drags it into the zone, until the first card shows.
  void dragIntoZone(const Url& item) {
    world.hand->pressOn(item, inEditor, editor);
    world.hand->glide({1200, 600}, 0.2, 8);
    world.settle();
    world.hand->glide(inZone, 0.1, 4);
    world.settle();
    world.wait(0.05);
  }
  // The rows of the first card as the user reads them, headings marked.
  std::vector<std::string> firstCard() const {
    std::vector<std::string> titles;
    const auto& rows = cascade().views().at(0)->rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
      titles.push_back(rows[i].heading ? "[" + rows[i].title + "]" : rows[i].title);
    return titles;
  }

  StateFolder state;
  TemporaryFolder tmp;
  World world;
};

TEST_F(ZoneRoad, FromAnotherApplicationTwoLevelsDownTheItemIsFiledAndRemembered) {
  const Url projects = folder("Projects");
  folder("Projects/Alpha/Deep");
  folder("Projects/Beta");
  folder("Archive/2025");
  lists().pin(projects);
  lists().filedInto(Url::file(tmp / "Gone", true)); // no longer there: not offered
  lists().filedInto(Url::file(tmp / "Archive", true));
  world.services.setFoldersInFileManagers({tmp / "Shown", tmp / "Projects"});
  const Url item = file("editor/Notes.txt");

  dragIntoZone(item);
  ASSERT_EQ(cascade().views().size(), 1u) << world.status();
  EXPECT_TRUE(cascade().panels().at(0)->frame().maxX() <= zone().frame()->minX())
      << "the card opens beside the zone";
  EXPECT_EQ(firstCard(), (std::vector<std::string>{"[Pinned]", "Projects", "[Recent]", "Archive",
                                                   "[Open Windows]", "Shown"}))
      << "each folder once, the first group it belongs to";

  world.rest(0, "Projects", 0.25);
  ASSERT_EQ(cascade().views().size(), 2u) << world.status();
  world.rest(1, "Alpha", 0.25);
  ASSERT_EQ(cascade().views().size(), 3u) << world.status();
  world.rest(2, "Deep", 0.1);
  EXPECT_TRUE(world.release());
  EXPECT_EQ(world.status(), "Moved file");
  EXPECT_TRUE(std::filesystem::exists(tmp / "Projects/Alpha/Deep/Notes.txt"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "editor/Notes.txt"));
  ASSERT_FALSE(lists().recent().empty());
  EXPECT_EQ(lists().recent().front().path(), tmp / "Projects/Alpha/Deep");
  EXPECT_EQ(lists().recent().at(1).path(), tmp / "Archive");
  world.wait(0.7);
  EXPECT_TRUE(cascade().views().empty());
  EXPECT_FALSE(zone().shown()) << "no drag is held";
}

TEST_F(ZoneRoad, ADropOnAFirstRowFilesThereWithTheRowAsItsOwnRoot) {
  lists().pin(folder("Projects"));
  folder("Projects/Alpha");
  lists().filedInto(folder("Archive"));
  const Url item = file("editor/Notes.txt");
  dragIntoZone(item);
  ASSERT_EQ(cascade().views().size(), 1u) << world.status();
  // The card of another first row was open a moment ago: its folder is not the root here.
  world.rest(0, "Projects", 0.25);
  ASSERT_EQ(cascade().views().size(), 2u) << world.status();
  world.rest(0, "Archive", 0.1);
  EXPECT_TRUE(world.release());
  EXPECT_TRUE(std::filesystem::exists(tmp / "Archive/Notes.txt")) << world.status();
}

TEST_F(ZoneRoad, HiddenUntilAFileDragIsHeldAndAStripThatStaysWithoutTrust) {
  world.wait(0.2);
  EXPECT_FALSE(zone().shown()) << "no button held";
  world.hand->press(inEditor);
  world.wait(0.2);
  EXPECT_FALSE(zone().shown()) << "a button held without a drag";
  world.hand->release();

  // A drag of text offers no file.
  world.desktop.drag(inEditor, {"text/plain"});
  world.desktop.moveBy(30, 0);
  world.wait(0.2);
  EXPECT_FALSE(zone().shown()) << "a drag that offers no file";
  world.desktop.release();

  world.hand->pressOn(file("editor/Notes.txt"), inEditor, editor);
  world.hand->glide({1100, 700}, 0.1, 4);
  world.wait(0.1);
  ASSERT_TRUE(zone().shown());
  EXPECT_FALSE(zone().strip());
  EXPECT_EQ(*zone().frame(), (Rect{{1434, 300}, {6, 300}})) << "the right edge's middle third";
  world.hand->release();
  world.wait(0.1);
  EXPECT_FALSE(zone().shown()) << "hidden again once the button is up";

  // Without trust the drags cannot be watched: a strip that stays, and still takes the drag.
  world.desktop.announceTrust(false);
  world.settle();
  ASSERT_TRUE(zone().shown());
  EXPECT_TRUE(zone().strip());
  EXPECT_EQ(*zone().frame(), (Rect{{1438, 300}, {2, 300}}));
  world.hand->pressOn(Url::file(tmp / "editor/Notes.txt"), inEditor, editor);
  world.hand->glide({1439, 450}, 0.2, 6);
  world.settle();
  EXPECT_EQ(cascade().views().size(), 1u) << "the strip opens the card as the zone does";
  world.hand->release();
  world.wait(0.5);
  EXPECT_TRUE(zone().shown()) << "the strip stays";
}

TEST_F(ZoneRoad, AFolderReleasedOnThePinnedHeadingIsPinnedAndStaysWhereItIs) {
  const Url library = folder("Library/Reference");
  const Url item = file("editor/Notes.txt");

  dragIntoZone(library);
  ASSERT_EQ(cascade().views().size(), 1u) << world.status();
  EXPECT_EQ(firstCard(), (std::vector<std::string>{"[Pinned]", "[Open Windows]", "Shown"}))
      << "nothing pinned yet; the file manager's window shows Shown";
  world.rest(0, "Pinned", 0.1);
  EXPECT_EQ(world.panels.offered(), DragOperation::copy) << "a pin leaves the folder in place";
  EXPECT_TRUE(world.release());
  ASSERT_EQ(lists().pinned().size(), 1u);
  EXPECT_EQ(lists().pinned().front().path(), tmp / "Library/Reference");
  EXPECT_EQ(world.status(), "Pinned folder");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "Library/Reference"));
  world.wait(0.5);

  // The move key forces a move: the heading offers nothing.
  const Url other = folder("Library/Other");
  world.hand->shift = true;
  dragIntoZone(other);
  ASSERT_EQ(cascade().views().size(), 1u) << world.status();
  EXPECT_EQ(firstCard(),
            (std::vector<std::string>{"[Pinned]", "Reference", "[Open Windows]", "Shown"}));
  world.rest(0, "Pinned", 0.1);
  EXPECT_EQ(world.panels.offered(), DragOperation::none);
  EXPECT_FALSE(world.release());
  EXPECT_EQ(lists().pinned().size(), 1u);
  world.hand->shift = false;
  world.wait(0.5);

  // A file is not pinned.
  dragIntoZone(item);
  world.rest(0, "Pinned", 0.1);
  EXPECT_TRUE(world.release());
  EXPECT_EQ(world.status(), "Only folders can be pinned");
  EXPECT_EQ(lists().pinned().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(tmp / "editor/Notes.txt"));
}

} // namespace
} // namespace tallowmere::testing
