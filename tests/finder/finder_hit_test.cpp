#include "finder/finder_hit.h"

#include "platform/posix/posix_file_system.h"
#include "platform/sim/sim_element_tree.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace tallowmere::testing {
namespace {

constexpr std::int32_t finderPid = 301;
constexpr Point at{50, 50};
constexpr Rect spot{{40, 40}, {20, 20}}; // holds `at`
constexpr const char* none = "<none>";

// One Finder window, without a frame of its own, in a fresh tree.
struct Scene {
  const TemporaryFolder& tmp;
  SimElementTree& tree;
  SimElement& finder;
  SimElement& window;

  std::string path(const std::string& name) const { return tmp / name; }
  Url url(const std::string& name) const { return Url::file(tmp / name); }
};

// `depth` nested groups below `top`; the innermost is under the point.
SimElement& groupsBelow(SimElement& top, int depth) {
  SimElement* element = &top;
  for (int i = 0; i < depth; ++i)
    element = &element->add(Role::group);
  return element->frame(spot);
}

struct Case {
  const char* name;
  std::function<void(Scene&)> build;
  std::string message;
  std::string folder = none; // a name inside the temporary folder
};

class Hit : public ::testing::Test {
protected:
  void SetUp() override {
    makeFolders(tmp / "Docs/Inner");
    makeFolders(tmp / "Other");
    makeFolders(tmp / "Tool.app");
    writeFile(tmp / "note.txt");
    makeLink(tmp / "Docs", tmp / "DocsLink");
  }

  void expectCases(std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      SimElementTree tree;
      auto& finder = tree.application(finderPid);
      Scene scene{tmp, tree, finder, finder.add(Role::window)};
      c.build(scene);
      const auto result = FinderHit::resolve(tree, fs, finderPid, at);
      EXPECT_EQ(result.message, c.message) << c.name;
      const std::string expected = c.folder == none ? none : tmp / c.folder;
      EXPECT_EQ(result.folder ? result.folder->path() : none, expected) << c.name;
      EXPECT_TRUE(!result.folder || result.folder->hasDirectoryPath()) << c.name;
    }
  }

  TemporaryFolder tmp;
  PosixFileSystem fs;
};

const std::string detected = "Folder detected";
const std::string notFolder = "Item is not an accessible folder";
const std::string noURL = "No folder URL \u00B7 ";

TEST_F(Hit, ReadsTheShapesOfAFileLocation) {
  auto icon = [](Scene& s) -> SimElement& { return s.window.add(Role::icon, spot); };
  expectCases({
      {"a URL", [&](Scene& s) { icon(s).set(Attribute::url, s.url("Docs")); }, detected, "Docs"},
      {"a path", [&](Scene& s) { icon(s).set(Attribute::url, s.path("Docs")); }, detected, "Docs"},
      {"file: without a host",
       [&](Scene& s) { icon(s).set(Attribute::url, "file://" + s.path("Docs") + "/"); }, detected,
       "Docs"},
      {"file: with localhost",
       [&](Scene& s) { icon(s).set(Attribute::url, "file://localhost" + s.path("Docs")); },
       detected, "Docs"},
      {"file: with one slash",
       [&](Scene& s) { icon(s).set(Attribute::url, "file:" + s.path("Docs")); }, detected, "Docs"},
      {"file: with another host",
       [&](Scene& s) { icon(s).set(Attribute::url, "file://fileserver" + s.path("Docs")); },
       noURL + "AXIcon"},
      {"a URL with another host",
       [&](Scene& s) {
         icon(s).set(Attribute::url, *Url::parse("file://fileserver" + s.path("Docs")));
       },
       noURL + "AXIcon"},
      {"a web URL",
       [&](Scene& s) {
         icon(s).set(Attribute::url, *Url::parse("https://example.com" + s.path("Docs")));
       },
       noURL + "AXIcon"},
      {"a bare name is no URL", [&](Scene& s) { icon(s).set(Attribute::url, "Docs"); },
       noURL + "AXIcon"},
      {"file: with a slash inside a name",
       [&](Scene& s) { icon(s).set(Attribute::url, "file://" + s.path("Docs") + "%2FInner"); },
       noURL + "AXIcon"},
      {"file: with a query",
       [&](Scene& s) { icon(s).set(Attribute::url, "file://" + s.path("Docs") + "?Inner"); },
       noURL + "AXIcon"},
      {"a path cut by a NUL",
       [&](Scene& s) { icon(s).set(Attribute::url, s.path("Docs") + std::string(1, '\0') + "/x"); },
       noURL + "AXIcon"},
      {"the file name when the URL has another shape",
       [&](Scene& s) {
         icon(s).set(Attribute::url, OtherValue{}).set(Attribute::filename, s.path("Docs"));
       },
       detected, "Docs"},
      {"dots applied",
       [&](Scene& s) { icon(s).set(Attribute::url, s.url("Docs/Inner/../Inner/.")); }, detected,
       "Docs/Inner"},
      {"a link on the way resolved",
       [&](Scene& s) { icon(s).set(Attribute::url, s.url("DocsLink/Inner")); }, detected,
       "Docs/Inner"},
      {"a document", [&](Scene& s) { icon(s).set(Attribute::url, s.url("note.txt")); }, notFolder},
      {"a link to a folder", [&](Scene& s) { icon(s).set(Attribute::url, s.url("DocsLink")); },
       notFolder},
      {"a missing item", [&](Scene& s) { icon(s).set(Attribute::url, s.url("Gone")); }, notFolder},
      // No packages exist on this platform: a bundle-like name is an ordinary folder.
      {"a folder named like a bundle",
       [&](Scene& s) { icon(s).set(Attribute::url, s.url("Tool.app")); }, detected, "Tool.app"},
  });
}

TEST_F(Hit, WalksUpThroughAcceptedRolesOnly) {
  expectCases({
      {"a URL on an ancestor",
       [](Scene& s) {
         s.window.add(Role::group).set(Attribute::url, s.url("Docs")).add(Role::staticText, spot);
       },
       detected, "Docs"},
      {"an unaccepted hit role ends the walk at once",
       [](Scene& s) { s.window.add(Role::scrollArea, spot).set(Attribute::url, s.url("Docs")); },
       noURL},
      {"a role of another shape",
       [](Scene& s) {
         s.window.add(Role::group)
             .set(Attribute::url, s.url("Docs"))
             .add(Role::image, spot)
             .set(Attribute::role, OtherValue{});
       },
       noURL},
      {"an unaccepted ancestor ends the walk",
       [](Scene& s) {
         s.window.add(Role::group)
             .set(Attribute::url, s.url("Docs"))
             .add(Role::scrollArea)
             .add(Role::image, spot);
       },
       noURL + "AXImage"},
      {"a role given as its name is none",
       [](Scene& s) {
         s.window.add(Role::icon, spot)
             .set(Attribute::role, "AXIcon")
             .set(Attribute::url, s.url("Docs"));
       },
       noURL},
      {"only the first three roles named",
       [](Scene& s) {
         s.window.add(Role::button).add(Role::group).add(Role::staticText).add(Role::image, spot);
       },
       noURL + "AXImage / AXStaticText / AXGroup"},
      {"the seventh element is read",
       [](Scene& s) {
         groupsBelow(s.window.add(Role::group).set(Attribute::url, s.url("Docs")), 6);
       },
       detected, "Docs"},
      {"the eighth is not",
       [](Scene& s) {
         groupsBelow(s.window.add(Role::group).set(Attribute::url, s.url("Docs")), 7);
       },
       noURL + "AXGroup / AXGroup / AXGroup"},
      {"an unreadable parent ends the walk",
       [](Scene& s) {
         s.window.add(Role::group)
             .set(Attribute::url, s.url("Docs"))
             .add(Role::image, spot)
             .fail(Attribute::parent);
       },
       noURL + "AXImage"},
      {"a walked element's read slower than its time-out",
       [](Scene& s) {
         s.window.add(Role::icon, spot)
             .set(Attribute::url, s.url("Docs"))
             .slow(Attribute::url, 0.08);
       },
       noURL + "AXIcon"},
      {"a walked element's read within its time-out",
       [](Scene& s) {
         s.window.add(Role::icon, spot)
             .set(Attribute::url, s.url("Docs"))
             .slow(Attribute::url, 0.06);
       },
       detected, "Docs"},
  });
}

// A row whose cells each hold five texts; the texts enter the scan after the ten cells.
SimElement& rowOfTenCells(Scene& s) {
  auto& row = s.window.add(Role::row, spot);
  for (int cell = 0; cell < 10; ++cell) {
    auto& added = row.add(Role::cell);
    for (int text = 0; text < 6; ++text)
      added.add(Role::staticText);
  }
  return row;
}

// A row of empty cells; returns the last one.
SimElement& cellsInARow(Scene& s, int count) {
  auto& row = s.window.add(Role::row, spot);
  for (int cell = 1; cell < count; ++cell)
    row.add(Role::cell);
  return row.add(Role::cell);
}

SimElement& grandchild(SimElement& row, int cell, int text) {
  return *row.children()[static_cast<std::size_t>(cell)]
              ->children()[static_cast<std::size_t>(text)];
}

TEST_F(Hit, ScansRowsAndCellsForTheirItem) {
  // The point lies on a text inside a cell inside a row; the cells carry the URLs.
  auto row = [](Scene& s) -> SimElement& {
    auto& r = s.window.add(Role::row);
    r.add(Role::cell).add(Role::staticText, spot);
    return r;
  };
  expectCases({
      {"one URL in a cell",
       [&](Scene& s) { row(s).add(Role::cell).set(Attribute::url, s.url("Docs")); }, detected,
       "Docs"},
      {"two different URLs",
       [&](Scene& s) {
         auto& r = row(s);
         r.add(Role::cell).set(Attribute::url, s.url("Docs"));
         r.add(Role::cell).set(Attribute::filename, s.path("Other"));
       },
       "Ambiguous file manager row"},
      {"the same URL twice",
       [&](Scene& s) {
         auto& r = row(s);
         r.add(Role::cell).set(Attribute::url, s.url("Docs"));
         r.add(Role::cell).set(Attribute::url, s.path("Docs"));
       },
       detected, "Docs"},
      {"the same folder spelled three ways",
       [&](Scene& s) {
         auto& r = row(s);
         r.add(Role::cell).set(Attribute::url, s.url("Docs"));
         r.add(Role::cell).set(Attribute::url, "file://localhost" + s.path("Docs") + "/");
         r.add(Role::cell).set(Attribute::filename, s.path("Docs/Inner/.."));
       },
       detected, "Docs"},
      {"a row's item that is a document",
       [&](Scene& s) { row(s).add(Role::cell).set(Attribute::url, s.url("note.txt")); }, notFolder},
      {"children keep the default time-out",
       [&](Scene& s) {
         row(s).add(Role::cell).set(Attribute::url, s.url("Docs")).slow(Attribute::url, 0.1);
       },
       detected, "Docs"},
      {"but none outlasts the resolution",
       [&](Scene& s) {
         row(s).add(Role::cell).set(Attribute::url, s.url("Docs")).slow(Attribute::url, 0.3);
       },
       "File manager hit test unavailable"},
      {"a grandchild inside the first twenty entries",
       [](Scene& s) { grandchild(rowOfTenCells(s), 1, 4).set(Attribute::url, s.url("Docs")); },
       detected, "Docs"},
      {"a grandchild beyond them",
       [](Scene& s) { grandchild(rowOfTenCells(s), 2, 0).set(Attribute::url, s.url("Docs")); },
       noURL + "AXRow"},
      {"a cell's sixth child is never scanned",
       [](Scene& s) { grandchild(rowOfTenCells(s), 0, 5).set(Attribute::url, s.url("Docs")); },
       noURL + "AXRow"},
      {"a cell as the tenth child is opened",
       [](Scene& s) {
         cellsInARow(s, 10).add(Role::staticText).set(Attribute::url, s.url("Docs"));
       },
       detected, "Docs"},
      {"one as the eleventh is not",
       [](Scene& s) {
         cellsInARow(s, 11).add(Role::staticText).set(Attribute::url, s.url("Docs"));
       },
       noURL + "AXRow"},
      {"an eleventh child is read in the second pass",
       [](Scene& s) {
         auto& r = s.window.add(Role::row, spot);
         for (int i = 0; i < 10; ++i)
           r.add(Role::staticText);
         r.add(Role::staticText).set(Attribute::url, s.url("Docs"));
       },
       detected, "Docs"},
      {"children of another shape",
       [](Scene& s) {
         s.window.add(Role::row, spot)
             .set(Attribute::children, OtherValue{})
             .add(Role::cell)
             .set(Attribute::url, s.url("Docs"));
       },
       noURL + "AXRow"},
  });
}

TEST_F(Hit, JoinsTheRememberedNameWithTheWindowsFolder) {
  // The name sits on a group above the hit image; the window shows the temporary folder.
  auto named = [](Scene& s, const std::string& name) -> SimElement& {
    s.window.set(Attribute::document, s.tmp.url());
    return s.window.add(Role::group).set(Attribute::filename, name).add(Role::image, spot);
  };
  expectCases({
      {"the name of a folder", [&](Scene& s) { named(s, "Docs"); }, detected, "Docs"},
      {"the outermost name wins",
       [&](Scene& s) { named(s, "Docs").set(Attribute::filename, "Other"); }, detected, "Docs"},
      {"a name with a slash ignored",
       [&](Scene& s) { named(s, "Docs/Inner").set(Attribute::filename, "Other"); }, detected,
       "Other"},
      {"an empty name ignored", [&](Scene& s) { named(s, "").set(Attribute::filename, "Other"); },
       detected, "Other"},
      {"a dot ignored", [&](Scene& s) { named(s, ".").set(Attribute::filename, "Other"); },
       detected, "Other"},
      {"two dots ignored", [&](Scene& s) { named(s, "..").set(Attribute::filename, "Other"); },
       detected, "Other"},
      {"the name of a document", [&](Scene& s) { named(s, "note.txt"); }, notFolder},
      {"the name of a link", [&](Scene& s) { named(s, "DocsLink"); }, notFolder},
      {"a window that shows a document",
       [&](Scene& s) {
         named(s, "Docs");
         s.window.set(Attribute::document, s.url("note.txt"));
       },
       noURL + "AXImage / AXGroup"},
      {"a window whose document is unreadable",
       [&](Scene& s) {
         named(s, "Docs");
         s.window.fail(Attribute::document);
       },
       noURL + "AXImage / AXGroup"},
      {"no window above the hit element",
       [](Scene& s) {
         s.finder.add(Role::group).set(Attribute::filename, "Docs").add(Role::image, spot);
       },
       noURL + "AXImage / AXGroup"},
      {"refused once a row was met",
       [](Scene& s) {
         s.window.set(Attribute::document, s.tmp.url());
         s.window.add(Role::row).set(Attribute::filename, "Docs").add(Role::staticText, spot);
       },
       noURL + "AXStaticText / AXRow"},
  });
}

TEST_F(Hit, AnswersOnlyForFinderAtThePoint) {
  auto icon = [](Scene& s) -> SimElement& {
    return s.window.add(Role::icon, spot).set(Attribute::url, s.url("Docs"));
  };
  expectCases({
      {"nothing at the point", [](Scene&) {}, "Pointer outside the file manager"},
      {"another application on top",
       [&](Scene& s) {
         icon(s);
         s.tree.application(999).add(Role::window).add(Role::icon, spot);
       },
       "Pointer outside the file manager"},
      {"an owner that cannot be read", [&](Scene& s) { icon(s).failPid(); },
       "Pointer outside the file manager"},
      {"a failing hit test",
       [&](Scene& s) {
         icon(s);
         s.tree.failHitTest();
       },
       "File manager hit test unavailable"},
      {"a hit test slower than its time-out",
       [&](Scene& s) {
         icon(s);
         s.tree.slowHitTest(0.1);
       },
       "File manager hit test unavailable"},
      {"a hit test within it",
       [&](Scene& s) {
         icon(s);
         s.tree.slowHitTest(0.08);
       },
       detected, "Docs"},
  });
}

// An application that answers every request slowly, each within its time-out: the resolution
// gives up at its deadline, and asks nothing more once it has passed.
TEST_F(Hit, GivesUpAtItsDeadline) {
  SimElementTree tree;
  auto& finder = tree.application(finderPid);
  Scene s{tmp, tree, finder, finder.add(Role::window)};
  auto& row = rowOfTenCells(s);
  grandchild(row, 9, 5).set(Attribute::url, s.url("Docs"));
  const auto slowly = [](SimElement& element) {
    for (const Attribute name : {Attribute::role, Attribute::url, Attribute::filename,
                                 Attribute::children, Attribute::parent})
      element.slow(name, 0.06);
  };
  slowly(row);
  for (const auto& cell : row.children()) {
    slowly(*cell);
    for (const auto& text : cell->children())
      slowly(*text);
  }
  tree.slowHitTest(0.06);

  const auto result = FinderHit::resolve(tree, fs, finderPid, at);
  EXPECT_EQ(result.message, "File manager hit test unavailable");
  EXPECT_EQ(result.folder, std::nullopt);
  EXPECT_LE(tree.clock(), 0.25 + 1e-9);
  // At most the reads of the child in hand when the time ran out, refused without waiting.
  EXPECT_LE(tree.late(), 2u);
}

} // namespace
} // namespace tallowmere::testing
