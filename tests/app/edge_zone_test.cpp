#include "tests/app/app_fixture.h"

namespace tallowmere::testing {
namespace {

// The zone's place, as shown while a drag of a file is held on the 1440 × 900 screen.
struct Placed {
  const char* key; // the stored setting, none for the right edge
  Edge edge;
  Rect frame;
};

class EdgeZoneTest : public AppTest {
protected:
  const EdgeZone& zone() const { return app->zone(); }
  // A file manager's drag is held: the probe sees the button, the drag offers a file.
  void holdFileDrag() {
    desktop.drag({700, 400});
    desktop.moveBy(20, 0);
    loop.advance(0.1);
  }
  // Drags of these contents, and of text, enter the shown zone and open nothing; a drag of one
  // file then opens the Destinations card.
  void onlyAFileOpensTheCard(std::vector<SimDragContents> refused) {
    const Point inZone{1437, 450};
    SimDragContents text;
    text.fileURL = false;
    refused.push_back(text);
    for (const auto& contents : refused) {
      panels.beginDrag(contents, {1300, 450});
      panels.moveDrag(inZone);
      loop.drain();
      EXPECT_TRUE(app->cascade().views().empty());
      panels.drop();
    }
    panels.beginDrag(SimDragContents{}, {1300, 450});
    panels.moveDrag(inZone);
    loop.drain();
    EXPECT_EQ(app->cascade().views().size(), 1u);
    EXPECT_TRUE(app->cascade().fromZone());
    panels.drop();
  }
  std::shared_ptr<MenuItem> edgeItem(const std::string& title) {
    const auto zoneMenu = titled(bar.item()->open(), "Edge Zone");
    if (!zoneMenu || !zoneMenu->submenu) throw std::invalid_argument("no Edge Zone submenu");
    const auto item = titled(*zoneMenu->submenu, title);
    if (!item) throw std::invalid_argument("no item " + title);
    return item;
  }
};

TEST_F(EdgeZoneTest, TheStoredEdgeIsWhereTheZoneStands) {
  const Placed cases[] = {{nullptr, Edge::right, {{1434, 300}, {6, 300}}},
                          {"edgeZoneLeft", Edge::left, {{0, 300}, {6, 300}}},
                          {"edgeZoneTop", Edge::top, {{480, 894}, {480, 6}}},
                          {"edgeZoneBottom", Edge::bottom, {{480, 0}, {480, 6}}}};
  for (const auto& placed : cases) {
    SCOPED_TRACE(placed.key ? placed.key : "none");
    for (const auto& setting : edgeSettings)
      services.removeDefault(setting.key);
    if (placed.key) services.setBoolDefault(placed.key, true);
    if (app) {
      app->cascade().closeTree();
      app.reset();
    }
    app = App::create({loop, desktop, tree, fs, panels, bar, services, windows});
    app->applicationDidFinishLaunching();
    EXPECT_EQ(zone().edge(), placed.edge);
    EXPECT_FALSE(zone().shown());
    holdFileDrag();
    ASSERT_TRUE(zone().shown());
    EXPECT_EQ(*zone().frame(), placed.frame);
    desktop.release();
    loop.advance(0.1);
    EXPECT_FALSE(zone().shown());
  }
}

TEST_F(EdgeZoneTest, TheMenuChoosesTheEdgeAndStoresIt) {
  launch();
  std::vector<std::string> titles;
  const auto zoneMenu = titled(bar.item()->open(), "Edge Zone");
  ASSERT_TRUE(zoneMenu && zoneMenu->submenu);
  for (const auto& item : zoneMenu->submenu->items)
    titles.push_back(item->title + (item->checked ? " ✓" : ""));
  EXPECT_EQ(titles, (std::vector<std::string>{"Left Edge", "Right Edge ✓", "Top Edge",
                                              "Bottom Edge", "Off"}));

  edgeItem("Left Edge")->action();
  EXPECT_EQ(zone().edge(), Edge::left);
  EXPECT_TRUE(edgeItem("Left Edge")->checked);
  EXPECT_FALSE(edgeItem("Right Edge")->checked);
  EXPECT_TRUE(services.defaults().at("edgeZoneLeft"));
  EXPECT_FALSE(services.defaults().at("edgeZoneOff"));

  edgeItem("Off")->action();
  EXPECT_TRUE(services.defaults().at("edgeZoneOff"));
  EXPECT_FALSE(services.defaults().at("edgeZoneLeft"));
  holdFileDrag();
  EXPECT_FALSE(zone().shown()) << "off";
  desktop.release();

  edgeItem("Right Edge")->action();
  for (const auto& setting : edgeSettings)
    EXPECT_FALSE(services.defaults().at(setting.key)) << setting.key;
  holdFileDrag();
  EXPECT_TRUE(zone().shown());
  desktop.release();
  loop.advance(0.1);
}

// Between drags the zone waits on the probe, which waits on the button: no timer of its own
// wakes the program while the pointer merely moves.
TEST_F(EdgeZoneTest, BetweenDragsItRunsNoTimer) {
  services.setBoolDefault("edgeZoneOff", true);
  launch();
  ASSERT_EQ(zone().edge(), Edge::off);
  const std::size_t without = loop.timers();
  edgeItem("Right Edge")->action();
  ASSERT_EQ(zone().edge(), Edge::right);
  desktop.moveBy(40, 0);
  loop.advance(1);
  EXPECT_EQ(loop.timers(), without);
  holdFileDrag();
  EXPECT_TRUE(zone().shown());
  desktop.release();
  loop.advance(0.1);
  EXPECT_FALSE(zone().shown());
  EXPECT_EQ(loop.timers(), without);
}

TEST_F(EdgeZoneTest, PausedOrWithoutTrustItIsHiddenOrAStrip) {
  launch();
  app->togglePause();
  holdFileDrag();
  EXPECT_FALSE(zone().shown()) << "paused";
  desktop.release();
  app->togglePause();
  holdFileDrag();
  EXPECT_TRUE(zone().shown());
  desktop.release();

  desktop.announceTrust(false);
  loop.advance(0);
  EXPECT_TRUE(zone().shown());
  EXPECT_TRUE(zone().strip());
  EXPECT_EQ(zone().frame()->size.width, EdgeZone::stripThickness);
  loop.advance(5);
  EXPECT_TRUE(zone().shown()) << "it stays";
  desktop.announceTrust(true);
  loop.advance(0.1);
  EXPECT_FALSE(zone().shown()) << "hidden again until a drag is held";
}

TEST_F(EdgeZoneTest, ADragThatCarriesSeveralItemsOrNoFileOpensNothing) {
  launch();
  holdFileDrag();
  ASSERT_TRUE(zone().shown());
  SimDragContents two;
  two.items = 2;
  onlyAFileOpensTheCard({two});
}

// A source that tells its types only to the window under the pointer: the zone shows for its
// drag and learns them once the drag is in it. A drag known to offer no file shows none.
TEST_F(EdgeZoneTest, ADragOfUnnamedTypesShowsItAndOnlyItsFilesAreTaken) {
  launch();
  desktop.drag({700, 400}, {"text/plain"});
  desktop.moveBy(20, 0);
  loop.advance(0.1);
  EXPECT_FALSE(zone().shown()) << "no file";
  desktop.release();
  loop.advance(0.1);

  desktop.drag({700, 400}, {std::string(DragType::unnamed)});
  desktop.moveBy(20, 0);
  loop.advance(0.1);
  ASSERT_TRUE(zone().shown());
  onlyAFileOpensTheCard({});
}

} // namespace
} // namespace tallowmere::testing
