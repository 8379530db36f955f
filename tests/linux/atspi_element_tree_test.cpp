// The element tree over the accessibility bus, against a fake application of this process: a
// real X window of ours under the point, and a tree on the bus shaped as a file manager's.
#include "platform/linux/x11/atspi_element_tree.h"

#include "finder/finder_hit.h"
#include "finder/messages.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/posix/posix_file_system.h"
#include "tests/linux/fake_accessible_app.h"
#include "tests/linux/private_bus.h"
#include "tests/linux/x_test_session.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace tallowmere {
namespace {

using testing::FakeNode;

// AtspiRole, AtspiStateType and AtspiRelationType numbers.
constexpr std::uint32_t frameRole = 23, panelRole = 39, textRole = 61, iconRole = 26,
                        layeredPaneRole = 30, pageTabListRole = 38, pageTabRole = 37,
                        tableRole = 55, treeTableRole = 66, cellRole = 56, pushButtonRole = 43,
                        toggleButtonRole = 62, directoryPaneRole = 17, fillerRole = 20;
constexpr unsigned showing = 25, editable = 7, checked = 4;
constexpr std::uint32_t nodeChildOf = 7;

// A node by its fields in their order; the rest empty.
FakeNode node(std::string path, std::uint32_t role, std::string name,
              std::vector<std::string> children = {},
              std::optional<std::array<int, 4>> extents = {}, std::optional<std::string> text = {},
              std::vector<unsigned> states = {}) {
  FakeNode made;
  made.path = std::move(path);
  made.role = role;
  made.name = std::move(name);
  made.children = std::move(children);
  made.extents = extents;
  made.text = std::move(text);
  made.states = std::move(states);
  return made;
}

// A window of ours, managed and mapped, and where its inside begins on the screen.
class OurWindow {
public:
  struct Kind {
    bool desktop = false;   // draws the desktop's icons, as Caja's does
    std::string objectPath; // a GTK application window's
    std::string title;
  };

  explicit OurWindow(const Kind& kind) : x_("") {
    xcb_connection_t* c = x_.get();
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, x_.root(), 100, 100, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const char names[] = "fake\0Fake";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof names, names);
    if (kind.desktop) {
      const xcb_atom_t type = x_.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, x_.atom("_NET_WM_WINDOW_TYPE"),
                          XCB_ATOM_ATOM, 32, 1, &type);
    }
    const auto text = [&](const char* property, const std::string& value) {
      if (value.empty()) return;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, x_.atom(property),
                          x_.atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(value.size()),
                          value.data());
    };
    text("_GTK_WINDOW_OBJECT_PATH", kind.objectPath);
    text("_NET_WM_NAME", kind.title);
    xcb_map_window(c, window_);
    xcb_flush(c);
  }
  ~OurWindow() {
    xcb_destroy_window(x_.get(), window_);
    xcb_flush(x_.get());
  }

  // Once the window manager has framed it; its inside's place on the screen.
  std::optional<std::pair<int, int>> origin() {
    xcb_connection_t* c = x_.get();
    const auto managed = [&] {
      const XcbReply<xcb_get_property_reply_t> state(xcb_get_property_reply(
          c, xcb_get_property(c, 0, window_, x_.atom("WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
          nullptr));
      return state && state->type != XCB_ATOM_NONE;
    };
    testing::Watches none;
    if (!none.waitUntil(managed)) return std::nullopt;
    const XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window_, x_.root(), 0, 0), nullptr));
    if (!at) return std::nullopt;
    return std::pair{static_cast<int>(at->dst_x), static_cast<int>(at->dst_y)};
  }

  static constexpr int width = 600, height = 400;

private:
  XConnection x_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
};

class AtspiTreeTest : public ::testing::Test {
protected:
  virtual OurWindow::Kind kind() const { return {}; }
  void SetUp() override {
    REQUIRE_X();
    bus = std::make_unique<testing::PrivateBus>(folder.path());
    if (bus->address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
    // Made here, not with the fixture: without a server there is none to make, and the kind
    // of window is the test's.
    window = std::make_unique<OurWindow>(kind());
    const auto at = window->origin();
    ASSERT_TRUE(at) << "the window manager did not frame our window";
    origin = *at;
    testing::makeFolders(folder / "practice/Clients/Juniper Studio");
    testing::makeFolders(folder / "practice/Desktop");
    testing::makeFolders(folder / "outside");
    testing::writeFile(folder / "practice/Sample.txt");
    testing::makeFolders(folder / "other/Archive");
  }

  // A box of the window's inside, in screen pixels.
  std::array<int, 4> box(int x, int y, int w, int h) const {
    return {origin.first + x, origin.second + y, w, h};
  }
  static constexpr std::array<int, 4> hidden{INT_MIN, INT_MIN, 1, 1};

  FakeNode frame(std::vector<std::string> children) const {
    return node("frame", frameRole, "practice", std::move(children),
                box(0, 0, OurWindow::width, OurWindow::height), {}, {showing});
  }
  // A pane's bar with its location entry, hidden as Caja's is.
  static std::vector<FakeNode> bar(const std::string& pane, const std::string& location) {
    return {node(pane + "bar", panelRole, "", {pane + "entry"}, hidden),
            node(pane + "entry", textRole, "", {}, hidden, location, {editable})};
  }
  // The window and nothing in it but its bar, whose entry shows the practice folder.
  std::vector<FakeNode> windowWithBar() const {
    std::vector<FakeNode> nodes{frame({"bar"})};
    for (auto& each : bar("", folder / "practice"))
      nodes.push_back(std::move(each));
    return nodes;
  }
  FakeNode icon(const std::string& path, const std::string& name, int x, int y) const {
    return node(path, iconRole, name, {}, box(x, y, 60, 60), {}, {showing});
  }
  // A view of icons inside a notebook whose hit test stops, as Caja's; its folder in the bar's
  // entry.
  std::vector<FakeNode> cajaLike(const std::string& clientsName) const {
    std::vector<FakeNode> nodes{frame({"bar", "pages"})};
    for (auto& part : bar("", folder / "practice"))
      nodes.push_back(part);
    FakeNode pages =
        node("pages", pageTabListRole, "", {"page"}, box(150, 50, 450, 350), {}, {showing});
    pages.answersAtPoint = false;
    nodes.push_back(pages);
    nodes.push_back(node("page", pageTabRole, "", {"view"}, std::array{-1, -1, -1, -1}));
    nodes.push_back(node("view", layeredPaneRole, "Icon View", {"view/clients", "view/sample"},
                         box(150, 50, 450, 350), {}, {showing}));
    nodes.push_back(icon("view/clients", clientsName, 160, 60));
    nodes.push_back(icon("view/sample", "Sample.txt", 260, 60));
    return nodes;
  }

  // What the hit resolution makes of the point inside the window.
  FinderHit::Result resolve(int x, int y) {
    AtspiElementTree tree(
        {}, bus->address(), 1, [this] { return std::optional<std::string>(folder / "practice"); },
        [this] { return std::optional<std::string>(folder.path()); });
    PosixFileSystem fs;
    return FinderHit::resolve(tree, fs, ::getpid(),
                              {double(origin.first + x), double(origin.second + y)});
  }
  std::string folderAt(int x, int y) {
    const auto result = resolve(x, y);
    return result.folder ? result.folder->path() : "<none> " + result.message;
  }
  // The same through one tree that lives from pause to pause, as the program's does.
  std::string folderAtPause(int x, int y) {
    if (!kept)
      kept = std::make_unique<AtspiElementTree>(
          std::string(), bus->address(), 1,
          [this] { return std::optional<std::string>(folder / "practice"); },
          [this] { return std::optional<std::string>(folder.path()); });
    PosixFileSystem fs;
    const auto result = FinderHit::resolve(*kept, fs, ::getpid(),
                                           {double(origin.first + x), double(origin.second + y)});
    return result.folder ? result.folder->path() : "<none> " + result.message;
  }

  testing::TemporaryFolder folder;
  std::unique_ptr<testing::PrivateBus> bus; // outlives everything that may speak on it
  std::unique_ptr<OurWindow> window;
  std::pair<int, int> origin;
  std::unique_ptr<AtspiElementTree> kept;
};

// Caja's icon view: a notebook whose hit test stops, a layered pane of icons named by their
// items, the folder in a hidden entry of the pane's bar, and a sidebar of one column beside.
TEST_F(AtspiTreeTest, IconsStandForTheirItemsInTheFolderOfTheirPanesEntry) {
  std::vector<FakeNode> nodes{frame({"bar", "side", "pages"})};
  for (auto& node : bar("", folder / "practice"))
    nodes.push_back(node);
  FakeNode side =
      node("side", tableRole, "", {"side/desktop"}, box(0, 50, 150, 350), {}, {showing});
  side.columns = 1;
  side.rowOfIndex = {{0, 0}};
  side.cells = {{{0, 0}, "side/desktop"}};
  nodes.push_back(side);
  nodes.push_back(
      node("side/desktop", cellRole, "Desktop", {}, box(0, 50, 150, 25), "Desktop", {showing}));
  FakeNode pages =
      node("pages", pageTabListRole, "", {"page"}, box(150, 50, 450, 350), {}, {showing});
  pages.answersAtPoint = false;
  nodes.push_back(pages);
  nodes.push_back(node("page", pageTabRole, "", {"view"}, std::array{-1, -1, -1, -1}));
  nodes.push_back(node("view", layeredPaneRole, "Icon View",
                       {"view/clients", "view/sample", "view/outside"}, box(150, 50, 450, 350), {},
                       {showing}));
  nodes.push_back(icon("view/clients", "Clients", 160, 60));
  nodes.push_back(icon("view/sample", "Sample.txt", 260, 60));
  nodes.push_back(icon("view/outside", "../outside", 360, 60));
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());

  EXPECT_EQ(folderAt(190, 90), folder / "practice/Clients");
  EXPECT_EQ(resolve(290, 90).message, message::notAccessibleFolder);
  // A name that is no one file's name gives no location, though ../outside exists.
  EXPECT_TRUE(resolve(390, 90).message.starts_with(message::noFolderURL)) << folderAt(390, 90);
  // The sidebar's Desktop is not the practice folder's, though one of that name is there.
  EXPECT_TRUE(resolve(50, 60).message.starts_with(message::noFolderURL)) << folderAt(50, 60);
  // Empty space in the view is no item.
  EXPECT_TRUE(resolve(500, 300).message.starts_with(message::noFolderURL));
}

// What a tree learns of a window at one pause answers the next ones as a fresh tree would,
// wherever they are in it, with fewer calls of the application.
TEST_F(AtspiTreeTest, LaterPausesOverAWindowAnswerAsTheFirstWithFewerCalls) {
  testing::FakeAccessibleApp app(bus->address(), cajaLike("Clients"));
  ASSERT_TRUE(app.ok());

  const auto callsOf = [&](const auto& pause) {
    const std::size_t before = app.calls().size();
    pause();
    return app.calls().size() - before;
  };
  std::string first;
  const std::size_t firstCalls = callsOf([&] { first = folderAtPause(190, 90); });
  EXPECT_EQ(first, folder / "practice/Clients");
  struct Case {
    int x, y;
  };
  for (const Case& at : {Case{290, 90}, Case{500, 300}, Case{190, 90}, Case{20, 20}}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    EXPECT_EQ(folderAtPause(at.x, at.y), folderAt(at.x, at.y));
  }
  std::string again;
  const std::size_t laterCalls = callsOf([&] { again = folderAtPause(190, 90); });
  EXPECT_EQ(again, folder / "practice/Clients");
  EXPECT_LT(laterCalls, firstCalls);
}

// The application behind a window may leave the bus and come back as another, of the same
// process: the next pause finds the new one and what it shows.
TEST_F(AtspiTreeTest, AnApplicationStartedAgainIsFoundAtTheNextPause) {
  testing::makeFolders(folder / "practice/Northwind");
  {
    testing::FakeAccessibleApp app(bus->address(), cajaLike("Clients"));
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(folderAtPause(190, 90), folder / "practice/Clients");
  }
  testing::FakeAccessibleApp again(bus->address(), cajaLike("Northwind"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(folderAtPause(190, 90), folder / "practice/Northwind");
}

// Each pane of a split window lists its own folder, and a location that is no local folder
// names nothing.
TEST_F(AtspiTreeTest, EachPaneFindsItsOwnEntry) {
  std::vector<FakeNode> nodes{frame({"left", "right"})};
  nodes.push_back(node("left", panelRole, "", {"left/bar", "left/view"}, box(0, 0, 300, 400)));
  nodes.push_back(node("right", panelRole, "", {"right/bar", "right/view"}, box(300, 0, 300, 400)));
  for (auto& node : bar("left/", folder / "practice"))
    nodes.push_back(node);
  for (auto& node : bar("right/", "file://" + folder / "other"))
    nodes.push_back(node);
  for (const std::string side : {"left", "right"}) {
    const int x = side == "left" ? 0 : 300;
    nodes.push_back(node(side + "/view", layeredPaneRole, "Icon View", {side + "/view/a"},
                         box(x, 50, 300, 350), {}, {showing}));
  }
  nodes.push_back(icon("left/view/a", "Clients", 20, 60));
  nodes.push_back(icon("right/view/a", "Archive", 320, 60));
  // The same with the toolkit's own search for the entries, and in fewer calls.
  std::size_t walked = 0;
  for (const bool collections : {false, true}) {
    SCOPED_TRACE(collections ? "by collections" : "by walking");
    testing::FakeAccessibleApp app(bus->address(), nodes);
    ASSERT_TRUE(app.ok());
    if (collections) app.answerCollections();
    EXPECT_EQ(folderAt(50, 90), folder / "practice/Clients") << collections;
    EXPECT_EQ(folderAt(350, 90), folder / "other/Archive") << collections;
    if (!collections)
      walked = app.calls().size();
    else
      EXPECT_LT(app.calls().size(), walked);
  }

  nodes[std::find_if(nodes.begin(), nodes.end(),
                     [](const FakeNode& node) { return node.path == "right/entry"; }) -
        nodes.begin()]
      .text = "trash:///";
  testing::FakeAccessibleApp trash(bus->address(), nodes);
  ASSERT_TRUE(trash.ok());
  EXPECT_TRUE(resolve(350, 90).message.starts_with(message::noFolderURL));
}

// Caja's list view: a row's every column stands for the row's item, and an item of an expanded
// folder is a node child of that folder's cell.
TEST_F(AtspiTreeTest, ARowOfAListStandsForItsItemInsideTheFoldersAboveIt) {
  std::vector<FakeNode> nodes{frame({"bar", "list"})};
  for (auto& node : bar("", folder / "practice"))
    nodes.push_back(node);
  FakeNode list = node("list", treeTableRole, "", {"list/0", "list/1", "list/2", "list/3"},
                       box(0, 50, 600, 350), {}, {showing});
  list.columns = 2;
  list.rowOfIndex = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
  list.cells = {{{0, 0}, "list/0"}, {{0, 1}, "list/1"}, {{1, 0}, "list/2"}, {{1, 1}, "list/3"}};
  nodes.push_back(list);
  nodes.push_back(node("list/0", cellRole, "Clients", {}, box(0, 50, 300, 25), {}, {showing}));
  nodes.push_back(node("list/1", cellRole, "1 item", {}, box(300, 50, 300, 25), {}, {showing}));
  FakeNode nested =
      node("list/2", cellRole, "Juniper Studio", {}, box(0, 75, 300, 25), {}, {showing});
  nested.relations = {{nodeChildOf, "list/0"}};
  nodes.push_back(nested);
  nodes.push_back(node("list/3", cellRole, "0 items", {}, box(300, 75, 300, 25), {}, {showing}));
  nodes[std::find_if(nodes.begin(), nodes.end(),
                     [](const FakeNode& node) { return node.path == "list/0"; }) -
        nodes.begin()]
      .relations = {{nodeChildOf, "list"}};
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());

  EXPECT_EQ(folderAt(100, 60), folder / "practice/Clients");
  EXPECT_EQ(folderAt(400, 60), folder / "practice/Clients");
  EXPECT_EQ(folderAt(400, 85), folder / "practice/Clients/Juniper Studio");
}

// The buttons of a path bar or breadcrumb, each shown, in a group of their own: "/" and every
// folder of the path down to `path`, then any names after it.
std::vector<FakeNode> pathButtons(const std::string& group, const std::string& path,
                                  std::uint32_t role, std::vector<std::string> after = {},
                                  std::optional<std::string> current = {}) {
  std::vector<std::string> names{"/"};
  for (std::size_t start = 1; start < path.size();) {
    const auto end = std::min(path.find('/', start), path.size());
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  names.insert(names.end(), after.begin(), after.end());
  std::vector<FakeNode> nodes{node(group, fillerRole, "", {}, {}, {}, {showing})};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string at = group + "/" + std::to_string(i);
    nodes.front().children.push_back(at);
    std::vector<unsigned> states{showing};
    if (current == names[i]) states.push_back(checked);
    nodes.push_back(node(at, role, names[i], {}, std::array{0, 0, 40, 25}, {}, states));
  }
  return nodes;
}

// A pane whose folder shows only as buttons: Nautilus's and Nemo's path bar of toggle buttons,
// the one of the folder shown checked and those of the folders below it after it; Dolphin's
// breadcrumb of push buttons beside its hidden, empty location field, from "/" or from the home
// folder; each checked on disk, so that a button that names no folder there names nothing.
TEST_F(AtspiTreeTest, PathButtonsSpellThePanesFolder) {
  const std::string practice = folder / "practice";
  const auto named = [&](std::vector<FakeNode> buttons) {
    std::vector<FakeNode> nodes{frame({"tools", "view"})};
    nodes.push_back(node("tools", panelRole, "", {"tools/search", "crumbs"}, box(0, 0, 600, 40)));
    nodes.push_back(node("tools/search", textRole, "", {}, hidden, "", {editable}));
    for (auto& each : buttons)
      nodes.push_back(std::move(each));
    nodes.push_back(node("view", layeredPaneRole, "Icon View", {"view/clients"},
                         box(0, 50, 600, 350), {}, {showing}));
    nodes.push_back(icon("view/clients", "Clients", 20, 60));
    return nodes;
  };
  auto home = pathButtons("crumbs", "", pushButtonRole, {"practice"});
  home[1].name = "Home";
  const struct {
    const char* name;
    std::vector<FakeNode> buttons;
    std::string expected;
  } cases[] = {
      {"a path bar, the current folder checked",
       pathButtons("crumbs", practice, toggleButtonRole, {"Clients"}, "practice"),
       practice + "/Clients"},
      {"a breadcrumb", pathButtons("crumbs", practice, pushButtonRole), practice + "/Clients"},
      {"a breadcrumb from the home folder", home, practice + "/Clients"},
      {"a button of no folder on disk",
       pathButtons("crumbs", folder / "practice/Sample.txt", pushButtonRole), ""},
      {"one button alone", pathButtons("crumbs", "", pushButtonRole), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeAccessibleApp app(bus->address(), named(c.buttons));
    ASSERT_TRUE(app.ok());
    if (c.expected.empty()) {
      const auto result = resolve(50, 90);
      EXPECT_FALSE(result.folder) << result.folder->path();
      EXPECT_TRUE(result.message.starts_with(message::noFolderURL)) << result.message;
    } else
      EXPECT_EQ(folderAt(50, 90), c.expected);
  }
}

// A toolkit without the search for editable texts: the entry is found however deep it lies in
// the window, as long as the deadline allows.
TEST_F(AtspiTreeTest, AnEntryDeepInTheWindowIsFound) {
  std::vector<FakeNode> nodes{frame({"deep/0", "view"})};
  for (int depth = 0; depth < 12; ++depth)
    nodes.push_back(node("deep/" + std::to_string(depth), fillerRole, "",
                         {"deep/" + std::to_string(depth + 1)}, hidden));
  nodes.push_back(node("deep/12", textRole, "", {}, hidden, folder / "practice", {editable}));
  nodes.push_back(node("view", layeredPaneRole, "Icon View", {"view/clients"}, box(0, 50, 600, 350),
                       {}, {showing}));
  nodes.push_back(icon("view/clients", "Clients", 20, 60));
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(folderAt(50, 90), folder / "practice/Clients");
}

// An application too slow for one resolution to find its entry: each pause's search goes on
// where the last one stopped, and a later pause finds it.
TEST_F(AtspiTreeTest, ASearchCutShortGoesOnAtTheNextPause) {
  std::vector<FakeNode> nodes{frame({"deep/0", "view"})};
  for (int depth = 0; depth < 24; ++depth)
    nodes.push_back(node("deep/" + std::to_string(depth), fillerRole, "",
                         {"deep/" + std::to_string(depth + 1)}, hidden));
  nodes.push_back(node("deep/24", textRole, "", {}, hidden, folder / "practice", {editable}));
  nodes.push_back(node("view", layeredPaneRole, "Icon View", {"view/clients"}, box(0, 50, 600, 350),
                       {}, {showing}));
  nodes.push_back(icon("view/clients", "Clients", 20, 60));
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());
  app.slow(std::chrono::milliseconds(5));
  AtspiElementTree tree({}, bus->address());
  PosixFileSystem fs;
  const Point at{double(origin.first + 50), double(origin.second + 90)};
  std::vector<std::string> messages;
  for (int pause = 0;
       pause < 60 && (messages.empty() || messages.back() != message::folderDetected); ++pause)
    messages.push_back(FinderHit::resolve(tree, fs, ::getpid(), at).message);
  ASSERT_GE(messages.size(), 2u) << "the first pause found it: the fake is too fast for the test";
  EXPECT_EQ(messages.front(), message::hitTestUnavailable);
  EXPECT_EQ(messages.back(), message::folderDetected);
}

// Qt's item views: a table whose cells are named after their items, with no text, and which
// answers for no row; each cell stands for its item in the pane's folder.
TEST_F(AtspiTreeTest, ACellWithOnlyANameStandsForThatItem) {
  std::vector<FakeNode> nodes{frame({"crumbs", "table"})};
  for (auto& each : pathButtons("crumbs", folder / "practice", pushButtonRole))
    nodes.push_back(std::move(each));
  FakeNode table = node("table", tableRole, "", {"table/clients", "table/sample"},
                        box(0, 50, 600, 350), {}, {showing});
  table.columns = 1;
  nodes.push_back(table);
  nodes.push_back(
      node("table/clients", cellRole, "Clients", {}, box(0, 60, 600, 50), {}, {showing}));
  nodes.push_back(
      node("table/sample", cellRole, "Sample.txt", {}, box(0, 110, 600, 50), {}, {showing}));
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(folderAt(50, 80), folder / "practice/Clients");
  EXPECT_EQ(resolve(50, 130).message, message::notAccessibleFolder);
}

// Thunar's icon view exposes none of its items: the view is named, for the words the user
// reads.
TEST_F(AtspiTreeTest, AViewThatExposesNoItemsIsNamed) {
  std::vector<FakeNode> nodes{frame({"bar", "pane"})};
  for (auto& node : bar("", folder / "practice"))
    nodes.push_back(node);
  nodes.push_back(node("pane", directoryPaneRole, "Icon view", {"pane/canvas"},
                       box(0, 50, 600, 350), {}, {showing}));
  nodes.push_back(node("pane/canvas", panelRole, "", {}, box(0, 50, 600, 350), {}, {showing}));
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());
  const auto result = resolve(50, 90);
  EXPECT_FALSE(result.folder);
  EXPECT_EQ(result.unreadableView, "Icon view");
}

// The folders that open windows show, as the Open Windows of the Destinations card lists them:
// a window of the class asked is matched to its process's frame, and its location entry or path
// buttons name its folder; a window of another class is not asked.
TEST_F(AtspiTreeTest, AWindowsLocationIsTheFolderItShows) {
  const std::string practice = folder / "practice";
  std::vector<FakeNode> entry{frame({"bar"})};
  for (auto& each : bar("", practice))
    entry.push_back(std::move(each));
  std::vector<FakeNode> crumbs{frame({"crumbs"})};
  for (auto& each : pathButtons("crumbs", practice, pushButtonRole))
    crumbs.push_back(std::move(each));
  const struct {
    const char* name;
    std::vector<FakeNode> nodes;
    bool collections;
  } cases[] = {{"a hidden entry the toolkit finds", entry, true},
               {"path buttons found by walking the window", crumbs, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeAccessibleApp app(bus->address(), c.nodes);
    ASSERT_TRUE(app.ok());
    if (c.collections) app.answerCollections();
    AtspiElementTree tree({}, bus->address());
    EXPECT_EQ(tree.foldersInWindows({"Other", "Fake"}, tree.clock() + 5),
              std::vector<Url>{Url::file(practice, true)});
    EXPECT_TRUE(tree.foldersInWindows({"Other"}, tree.clock() + 5).empty());
  }
}

// An application that answers each call in 200 ms: the read ends at its deadline with what it
// has, and no call reaches the application after it (but for the one in hand then).
TEST_F(AtspiTreeTest, AHungApplicationsWindowsAreCutOffAtTheDeadline) {
  testing::FakeAccessibleApp app(bus->address(), windowWithBar());
  ASSERT_TRUE(app.ok());
  app.answerCollections();
  constexpr auto delay = std::chrono::milliseconds(200);
  app.slow(delay);
  AtspiElementTree tree({}, bus->address());
  const auto start = std::chrono::steady_clock::now();
  const auto folders = tree.foldersInWindows({"Fake"}, tree.clock() + 0.15);
  const auto end = std::chrono::steady_clock::now();
  EXPECT_TRUE(folders.empty());
  // The deadline, and room for a loaded machine.
  EXPECT_LT(end - start, std::chrono::milliseconds(150 + 150));
  const auto calls = app.calls();
  EXPECT_GE(calls.size(), 1u) << "the application was asked";
  const auto last = start + std::chrono::milliseconds(150) + delay + std::chrono::milliseconds(150);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](auto at) { return at > last; }), 0)
      << "of " << calls.size() << " calls";
}

// A window known by its title alone ("other — Fake"): the folder is the one of that name that
// the process has open, when it has exactly one; a title shared by two windows on two folders
// of that name names none.
class AtspiTitleTest : public AtspiTreeTest {
protected:
  OurWindow::Kind kind() const override { return {false, {}, "other \u2014 Fake"}; }
};

TEST_F(AtspiTitleTest, TheTitleNamesTheFolderOnlyWhenOneOfThatNameIsOpen) {
  testing::makeFolders(folder / "practice/other");
  std::vector<FakeNode> nodes{frame({"view"})};
  nodes.front().name = "other \u2014 Fake";
  nodes.push_back(node("view", layeredPaneRole, "", {"view/archive"},
                       box(0, 0, OurWindow::width, OurWindow::height), {}, {showing}));
  nodes.push_back(icon("view/archive", "Archive", 20, 20));
  {
    testing::FakeAccessibleApp app(
        bus->address(), nodes,
        {{"/w/1", {"file://" + folder / "other"}}, {"/w/2", {"file://" + folder / "practice"}}});
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(folderAt(50, 50), folder / "other/Archive");
  }
  testing::FakeAccessibleApp shared(bus->address(), nodes,
                                    {{"/w/1", {"file://" + folder / "other"}},
                                     {"/w/2", {"file://" + folder / "practice/other"}}});
  ASSERT_TRUE(shared.ok());
  EXPECT_TRUE(resolve(50, 50).message.starts_with(message::noFolderURL)) << folderAt(50, 50);
}

// A window that draws the desktop has no location entry: its icons stand in the desktop
// folder; an ordinary window without one stands nowhere.
class AtspiDesktopTest : public AtspiTreeTest {
protected:
  OurWindow::Kind kind() const override { return {true, {}, {}}; }
};

TEST_F(AtspiDesktopTest, IconsOfADesktopWindowStandInTheDesktopFolder) {
  std::vector<FakeNode> nodes{frame({"view"})};
  nodes.push_back(node("view", layeredPaneRole, "Icon View", {"view/clients"},
                       box(0, 0, OurWindow::width, OurWindow::height), {}, {showing}));
  nodes.push_back(icon("view/clients", "Clients", 20, 20));
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(folderAt(50, 50), folder / "practice/Clients");
}

TEST_F(AtspiDesktopTest, AWindowThatDrawsTheDesktopShowsNoFolder) {
  testing::FakeAccessibleApp app(bus->address(), windowWithBar());
  ASSERT_TRUE(app.ok());
  app.answerCollections();
  AtspiElementTree tree({}, bus->address());
  EXPECT_TRUE(tree.foldersInWindows({"Fake"}, tree.clock() + 5).empty());
}

TEST_F(AtspiTreeTest, IconsOfAnOrdinaryWindowWithoutAnEntryStandNowhere) {
  std::vector<FakeNode> nodes{frame({"view"})};
  nodes.push_back(node("view", layeredPaneRole, "Icon View", {"view/clients"},
                       box(0, 0, OurWindow::width, OurWindow::height), {}, {showing}));
  nodes.push_back(icon("view/clients", "Clients", 20, 20));
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());
  EXPECT_TRUE(resolve(50, 50).message.starts_with(message::noFolderURL)) << folderAt(50, 50);
}

// Nautilus's way: the file manager lists each window's tabs by the window's object path, in the
// order of the tabs; the window's title names the folder of the one in front.
class AtspiTabsTest : public AtspiTreeTest {
protected:
  OurWindow::Kind kind() const override { return {false, "/org/gnome/Nautilus/window/1", "other"}; }

  std::vector<FakeNode> grid() const {
    std::vector<FakeNode> nodes{frame({"view"})};
    nodes.front().name = "other";
    nodes.push_back(node("view", layeredPaneRole, "", {"view/archive"},
                         box(0, 0, OurWindow::width, OurWindow::height), {}, {showing}));
    nodes.push_back(icon("view/archive", "Archive", 20, 20));
    return nodes;
  }
};

TEST_F(AtspiTabsTest, TheFolderIsTheFileManagersForTheWindowsTabInFront) {
  testing::FakeAccessibleApp app(
      bus->address(), grid(),
      {{"/org/gnome/Nautilus/window/1",
        {"file://" + folder / "practice", "file://" + folder / "other"}},
       {"/org/gnome/Nautilus/window/2", {"file://" + folder / "practice"}}});
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(folderAt(50, 50), folder / "other/Archive");
}

TEST_F(AtspiTabsTest, AnotherWindowsLocationsSayNothingOfThisOne) {
  testing::FakeAccessibleApp app(
      bus->address(), grid(), {{"/org/gnome/Nautilus/window/2", {"file://" + folder / "other"}}});
  ASSERT_TRUE(app.ok());
  EXPECT_TRUE(resolve(50, 50).message.starts_with(message::noFolderURL)) << folderAt(50, 50);
}

TEST_F(AtspiTreeTest, NothingOfOursAnswersWhereNoApplicationOfTheWindowIsOnTheBus) {
  AtspiElementTree tree({}, bus->address());
  const auto hit =
      tree.elementAt(tree.systemWide(), float(origin.first + 10), float(origin.second + 10));
  // The bus has no registry: the request cannot complete.
  EXPECT_EQ(hit.result, AtspiElementTree::cannotComplete);
  EXPECT_FALSE(hit.element);
}

// An application that answers every call in 60 ms, each within its time-out, with a view of
// 200 elements whose hit test stops: the resolution ends at its deadline as unavailable, and
// no call reaches the application after it (but for the one in hand then).
TEST_F(AtspiTreeTest, ASlowApplicationIsGivenUpAtTheDeadline) {
  std::vector<std::string> pages;
  std::vector<FakeNode> nodes;
  for (int i = 0; i < 100; ++i) {
    const std::string page = "pages/" + std::to_string(i);
    pages.push_back(page);
    nodes.push_back(node(page, pageTabRole, "", {page + "/view"}, std::array{-1, -1, -1, -1}));
    nodes.push_back(node(page + "/view", layeredPaneRole, "", {}, box(0, 0, 10, 10), {}, {}));
  }
  FakeNode stack = node("pages", pageTabListRole, "", pages, box(0, 0, 600, 400), {}, {showing});
  stack.answersAtPoint = false;
  nodes.insert(nodes.begin(), {frame({"pages"}), stack});
  testing::FakeAccessibleApp app(bus->address(), nodes);
  ASSERT_TRUE(app.ok());
  constexpr auto delay = std::chrono::milliseconds(60);
  app.slow(delay);

  const auto start = std::chrono::steady_clock::now();
  const auto result = resolve(300, 200);
  const auto end = std::chrono::steady_clock::now();
  EXPECT_EQ(result.message, message::hitTestUnavailable);
  EXPECT_LT(end - start, std::chrono::seconds(5)) << "a generous bound";
  const auto calls = app.calls();
  EXPECT_GE(calls.size(), 2u) << "the application was asked";
  // The deadline, the reply in hand then, and room for a loaded machine.
  const auto last = start + std::chrono::milliseconds(250) + delay + std::chrono::milliseconds(150);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](auto at) { return at > last; }), 0)
      << "of " << calls.size() << " calls";
}

} // namespace
} // namespace tallowmere
