#include "platform/sim/sim_file_manager.h"

#include "finder/finder_hit.h"
#include "finder/served.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_element_tree.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

constexpr std::int32_t finderPid = 301;
const std::string detected = "Folder detected";
const std::string notFolder = "Item is not an accessible folder";
const std::string noURL = "No folder URL \u00B7 ";

// A folder as a user keeps one: subfolders, a document, a link, and hidden names.
struct Desk {
  Desk() {
    makeFolders(tmp / "Clients/Acme");
    makeFolders(tmp / "archive");
    makeFolders(tmp / ".cache");
    writeFile(tmp / "report.txt");
    writeFile(tmp / "notes.md");
    writeFile(tmp / ".hidden", "notes.md\n");
    makeLink(tmp / "Clients", tmp / "shortcut");
  }

  // What the hit resolution finds at a screen point: the folder's path, or "-", and the text.
  std::string hit(Point screen) {
    const auto primary = desktop.screens().front().frame;
    const auto result =
        FinderHit::resolve(tree, fs, finderPid, accessibilityPoint(screen, primary));
    return (result.folder ? result.folder->path() : "-") + " | " + result.message;
  }
  std::string found(const std::string& name) const { return tmp / name + " | " + detected; }

  TemporaryFolder tmp;
  PosixFileSystem fs;
  SimDesktop desktop;
  SimElementTree tree;
  Application finder{std::string(finderIdentifier), finderPid};
};

std::vector<std::string> names(const SimFileManager& files) {
  std::vector<std::string> shown;
  for (const auto& item : files.items())
    shown.push_back(item.name);
  return shown;
}

TEST(FileManager, TheHitResolutionFindsTheItemUnderAPoint) {
  struct Case {
    SimFileManager::Style style;
    std::string name;
    std::function<Point(const SimFileManager::Item&)> where;
    std::function<std::string(Desk&)> expected;
  };
  const auto icon = [](const SimFileManager::Item& item) {
    return Point{item.icon->midX(), item.icon->midY()};
  };
  const auto caption = [](const SimFileManager::Item& item) {
    return Point{item.frame->midX(), item.frame->minY() + 2};
  };
  const auto dateColumn = [](const SimFileManager::Item& item) {
    return Point{item.frame->maxX() - 20, item.frame->midY()};
  };
  const auto beside = [](const SimFileManager::Item& item) {
    return Point{item.frame->minX() - 4, item.frame->midY()};
  };
  using Style = SimFileManager::Style;
  const std::vector<Case> cases{
      {Style::icons, "Clients", icon, [](Desk& d) { return d.found("Clients"); }},
      {Style::icons, "Clients", caption, [](Desk& d) { return d.found("Clients"); }},
      {Style::icons, "report.txt", icon, [](Desk&) { return "- | " + notFolder; }},
      {Style::icons, "shortcut", icon, [](Desk&) { return "- | " + notFolder; }},
      {Style::icons, "archive", beside, [](Desk&) { return "- | " + noURL; }},
      {Style::list, "Clients", icon, [](Desk& d) { return d.found("Clients"); }},
      {Style::list, "archive", dateColumn, [](Desk& d) { return d.found("archive"); }},
      {Style::list, "report.txt", dateColumn, [](Desk&) { return "- | " + notFolder; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (c.style == SimFileManager::Style::icons ? " as an icon" : " as a row"));
    Desk desk;
    SimFileManager files(desk.desktop, desk.tree, desk.fs, desk.finder, desk.tmp.url(),
                         SimFileManager::defaultWindow, c.style);
    const Point at = c.where(files.item(c.name));
    EXPECT_EQ(desk.hit(at), c.expected(desk))
        << c.name << (c.style == Style::icons ? " as an icon" : " as a row");
  }

  Desk desk;
  SimFileManager files(desk.desktop, desk.tree, desk.fs, desk.finder, desk.tmp.url());
  const Rect window = files.window();
  EXPECT_EQ(desk.hit({window.maxX() + 5, window.midY()}), "- | Pointer outside the file manager");
}

TEST(FileManager, ShowsTheFolderAsTheDiskHasItAndNavigates) {
  Desk desk;
  desk.desktop.setFrontmost(Application{"org.example.editor", 77});
  SimFileManager files(desk.desktop, desk.tree, desk.fs, desk.finder, desk.tmp.url());
  EXPECT_EQ(desk.desktop.frontmost(), desk.finder);
  EXPECT_EQ(names(files),
            (std::vector<std::string>{"archive", "Clients", "report.txt", "shortcut"}));
  EXPECT_EQ(files.item("Clients").url, Url::file(desk.tmp / "Clients", true));
  EXPECT_FALSE(files.item("report.txt").url.hasDirectoryPath());
  EXPECT_EQ(desk.tree.attribute(files.windowElement().shared_from_this(), Attribute::document),
            AttributeValue(desk.tmp.url().text()));
  const Point wasShortcut = files.centre("shortcut");

  files.show(Url::file(desk.tmp / "Clients", true));
  EXPECT_EQ(names(files), std::vector<std::string>{"Acme"});
  EXPECT_EQ(desk.hit(files.centre("Acme")), desk.found("Clients/Acme"));
  EXPECT_EQ(desk.hit(wasShortcut), "- | " + noURL) << "the earlier window is out of reach";

  makeFolders(desk.tmp / "Clients/Beta");
  EXPECT_EQ(names(files), std::vector<std::string>{"Acme"}) << "nothing is read until asked";
  files.refresh();
  EXPECT_EQ(names(files), (std::vector<std::string>{"Acme", "Beta"}));
  EXPECT_EQ(desk.hit(files.centre("Beta")), desk.found("Clients/Beta"));

  EXPECT_THROW(files.show(Url::file(desk.tmp / "gone", true)), std::system_error);
  EXPECT_EQ(files.folder(), Url::file(desk.tmp / "Clients", true));
  EXPECT_THROW(files.centre("report.txt"), std::invalid_argument);
}

TEST(FileManager, EntriesBeyondTheWindowHaveNoFrame) {
  Desk desk;
  for (int i = 0; i < 40; ++i)
    makeFolders(desk.tmp / ("many/f" + std::to_string(i)));
  // Six columns of 100 points, and room below the toolbar for three rows.
  SimFileManager files(desk.desktop, desk.tree, desk.fs, desk.finder,
                       Url::file(desk.tmp / "many", true), {{100, 100}, {640, 380}});
  ASSERT_EQ(files.items().size(), 40u);
  EXPECT_EQ(desk.hit(files.centre("f17")), desk.found("many/f17"));
  EXPECT_FALSE(files.item("f18").frame);
  EXPECT_THROW(files.centre("f18"), std::invalid_argument);
}

} // namespace
} // namespace tallowmere::testing
