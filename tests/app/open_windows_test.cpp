// The Open Windows group of the Destinations card: the folders that the file managers tell on
// the bus, then those that their windows show in the accessibility tree, each once, with no
// more wait for them than the card allows.
#include "tests/app/app_fixture.h"

namespace tallowmere::testing {
namespace {

class OpenWindows : public AppTest {
protected:
  static constexpr Point inZone{1437, 450};

  // A window of the application that shows the folder, on top of its earlier ones.
  SimElement& window(SimElement& application, const std::string& folder) {
    makeFolders(tmp / folder);
    return application.add(Role::window, {{0, 0}, {10, 10}})
        .set(Attribute::document, Url::file(tmp / folder, true).text());
  }
  // A drag of one file, held in a file manager, enters the zone.
  void enterZone() {
    desktop.drag({700, 400});
    desktop.moveBy(20, 0);
    loop.advance(0.1);
    panels.beginDrag(SimDragContents{}, {1300, 450});
    desktop.move(inZone);
    panels.moveDrag(inZone);
    loop.drain();
  }
  // The rows of the card, headings marked; none while it waits.
  std::vector<std::string> rows() const {
    std::vector<std::string> titles;
    if (app->cascade().views().empty()) return titles;
    const auto& shown = card(0).rows;
    for (std::size_t i = 0; i < shown.size(); ++i)
      titles.push_back(shown[i].heading ? "[" + shown[i].title + "]" : shown[i].title);
    return titles;
  }
};

TEST_F(OpenWindows, TheServedFileManagersWindowsFollowTheBussFoldersEachOnce) {
  makeFolders(tmp / "Pinned");
  services.setFoldersInFileManagers({tmp / "Bus", tmp / "Both"});
  makeFolders(tmp / "Bus");
  auto& finder = tree.application(10, "com.apple.finder");
  window(finder, "Both");
  window(finder, "Behind");
  window(finder, "Closed").close();
  window(finder, "Pinned");
  window(tree.application(11, "Nemo"), "Unserved");
  launch();
  app->destinations().pin(Url::file(tmp / "Pinned", true));
  enterZone();
  EXPECT_EQ(rows(), (std::vector<std::string>{"[Pinned]", "Pinned", "[Open Windows]", "Bus", "Both",
                                              "Behind"}));
}

TEST_F(OpenWindows, WithoutTrustOnlyTheBusIsAsked) {
  makeFolders(tmp / "Bus");
  services.setFoldersInFileManagers({tmp / "Bus"});
  window(tree.application(10, "com.apple.finder"), "Shown");
  launch();
  desktop.announceTrust(false);
  loop.advance(0);
  panels.beginDrag(SimDragContents{}, {1300, 450});
  panels.moveDrag({1439, 450});
  loop.drain();
  EXPECT_EQ(rows(), (std::vector<std::string>{"[Pinned]", "[Open Windows]", "Bus"}));
  panels.drop();
}

// The tree is read front to back until the deadline: what a slow window holds up is left out,
// and nothing is asked once it has passed.
TEST_F(OpenWindows, WhatTheTreeCannotTellByTheDeadlineIsLeftOut) {
  auto& finder = tree.application(10, "com.apple.finder");
  window(finder, "Last");
  window(finder, "Slow").slow(Attribute::document, 1.0);
  window(finder, "Front");
  launch();
  const double start = tree.clock();
  enterZone();
  EXPECT_EQ(rows(), (std::vector<std::string>{"[Pinned]", "[Open Windows]", "Front"}));
  EXPECT_LE(tree.clock() - start, Cascade::openWindowsWait + 1e-9);
  EXPECT_EQ(tree.late(), 0u);
}

// A source that does not answer at all (a file manager hung on the bus): the card opens with
// the rest once the wait is over, and what comes later changes nothing.
TEST_F(OpenWindows, TheCardWaitsForTheOpenWindowsNoLongerThanItAllows) {
  makeFolders(tmp / "Bus");
  services.setFoldersInFileManagers({tmp / "Bus"});
  launch();
  makeFolders(tmp / "Recent");
  app->destinations().filedInto(Url::file(tmp / "Recent", true));
  loop.hold(Cascade::openWindowsLabel);
  enterZone();
  EXPECT_TRUE(rows().empty()) << "waiting";
  loop.advance(Cascade::openWindowsWait * 0.9);
  loop.drain();
  EXPECT_TRUE(rows().empty()) << "still waiting";
  loop.advance(Cascade::openWindowsWait * 0.2);
  loop.drain();
  const std::vector<std::string> opened{"[Pinned]", "[Recent]", "Recent"};
  EXPECT_EQ(rows(), opened);
  loop.release(Cascade::openWindowsLabel);
  loop.drain();
  EXPECT_EQ(rows(), opened);
  panels.drop();
}

} // namespace
} // namespace tallowmere::testing
