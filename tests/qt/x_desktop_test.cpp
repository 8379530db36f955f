#include "app/app.h"
#include "platform/linux/untrusted_element_tree.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_loop.h"
#include "platform/qt/qt_panels.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_status_item.h"
#include "platform/qt/screen_space.h"
#include "platform/sim/sim_windows.h"
#include "tests/qt/recording_view.h"
#include "tests/qt/wait.h"
#include "tests/support/temporary_folder.h"
#include "tests/x/x_environment.h"
#include "tests/x/x_session.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

namespace tallowmere::testing {
namespace {

bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Runs the tool while this program's event loop keeps running, as the drop target must answer
// the windowing system meanwhile; whether it ended well in time.
bool tool(std::vector<std::string> argv) {
  const auto path = which(argv.front());
  if (!path) return false;
  argv.front() = *path;
  const auto child = Child::spawn(argv);
  return child && waitUntil([&] { return child->ended(); }) && child->status() == 0;
}

bool xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return tool(argv);
}

std::string number(double value) {
  return std::to_string(static_cast<long>(std::lround(value)));
}

bool pointerTo(QPointF at) {
  return xdotool({"mousemove", "--sync", number(at.x()), number(at.y())});
}

std::string xtool(const std::string& name, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{*which(name)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return capture(argv).value_or("");
}

std::string hexId(WId id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(id));
  return text;
}

// The window ids of a root property such as _NET_CLIENT_LIST_STACKING, in order.
std::vector<unsigned long> rootWindows(const std::string& property) {
  std::vector<unsigned long> ids;
  const std::string text = xtool("xprop", {"-root", property});
  const std::regex id("0x[0-9a-fA-F]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator();
       ++it)
    ids.push_back(std::stoul(it->str(), nullptr, 16));
  return ids;
}

struct XGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

XGeometry geometryOf(WId window) {
  XGeometry g;
  std::istringstream lines(xtool("xwininfo", {"-id", hexId(window)}));
  for (std::string line; std::getline(lines, line);) {
    const auto value = [&](const char* key) {
      return std::stoi(line.substr(line.find(key) + std::strlen(key)));
    };
    if (line.find("Absolute upper-left X:") != std::string::npos) g.x = value("X:");
    if (line.find("Absolute upper-left Y:") != std::string::npos) g.y = value("Y:");
    if (line.find("  Width:") != std::string::npos) g.width = value("Width:");
    if (line.find("  Height:") != std::string::npos) g.height = value("Height:");
    if (line.find("IsViewable") != std::string::npos) g.viewable = true;
  }
  return g;
}

class RecordingServices final : public QtServices {
public:
  using QtServices::QtServices;
  void terminate() override { ++terminated; }
  void alert(const std::string&, const std::string& text) override { alerts.push_back(text); }
  int terminated = 0;
  std::vector<std::string> alerts;
};

// The Qt desktop, with the button held while the test's hand holds it. Where it watches, it
// is trusted, its monitor hears what the test tells it, and a held drag offers files, as the
// X11 desktop's would of a file manager's drag.
class HandDesktop final : public QtDesktop {
public:
  std::uint32_t pressedButtons() override { return held ? leftButton : 0; }
  bool trusted() override { return watching; }
  std::unique_ptr<EventMonitor> monitor(std::function<void(MouseEvent)> handler) override {
    if (!watching) return nullptr;
    heard = std::move(handler);
    return std::make_unique<EventMonitor>();
  }
  std::vector<std::string> dragTypes() override {
    if (!watching || !held) return {};
    return {std::string(DragType::fileURL)};
  }
  void tell(MouseEvent event) {
    if (const auto copy = heard) copy(event);
  }
  bool held = false;
  bool watching = false;
  std::function<void(MouseEvent)> heard;
};

// The program on the real desktop, its settings and state in a fresh folder.
struct XProgram : ::testing::Test {
  TemporaryFolder folder;
  std::string config = folder.path() + "/config";
  std::string state = folder.path() + "/state";
  QtLoop loop;
  HandDesktop desktop;
  UntrustedElementTree tree;
  RecordingServices services{[this](const std::string& name) -> std::optional<std::string> {
                               if (name == "XDG_CONFIG_HOME") return config;
                               if (name == "XDG_STATE_HOME") return state;
                               const char* value = std::getenv(name.c_str());
                               return value ? std::optional<std::string>(value) : std::nullopt;
                             },
                             ""};
  PosixFileSystem fs{services.homeFolder()};
  QtPanels panels;
  QtStatusBar statusBar;
  SimWindows windows;
  std::shared_ptr<App> app;

  void SetUp() override {
    REQUIRE_X();
    app = App::create({loop, desktop, tree, fs, panels, statusBar, services, windows});
  }
  void TearDown() override {
    if (app) app->cascade().closeTree();
    app.reset();
    // Windows of the cascade go with the next turn of the loop.
    QCoreApplication::processEvents();
  }
};

using XTray = XProgram;

TEST_F(XTray, TheIconDocksWithItsTooltipAndItsMenuEndsTheProgram) {
  app->applicationDidFinishLaunching();
  auto& item = dynamic_cast<QtStatusItem&>(*app->statusMenu().item());
  std::optional<std::pair<int, int>> docked;
  ASSERT_TRUE(waitUntil([&] { return (docked = dockedIcon("qt_x_tests")).has_value(); }, 10000))
      << "the tray icon never docked";
  EXPECT_EQ(item.icon().toolTip().toStdString(), "Tallowmere \u00B7 Accessibility needed");

  // The tray may lay its icons out again as those of earlier tests leave it: each try clicks
  // the icon's place of the moment.
  bool open = false;
  for (int attempt = 0; attempt < 3 && !open; ++attempt) {
    docked = dockedIcon("qt_x_tests");
    ASSERT_TRUE(docked) << "the tray icon left the tray";
    ASSERT_TRUE(pointerTo(QPointF(docked->first, docked->second)));
    ASSERT_TRUE(xdotool({"click", "1"}));
    open = waitUntil([&] { return item.menu().isVisible(); }, 3000);
  }
  ASSERT_TRUE(open) << "the menu did not open";
  std::vector<std::string> titles;
  for (const QAction* action : item.menu().actions()) {
    if (!action->isSeparator()) titles.push_back(action->text().toStdString());
  }
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), "Accessibility needed");
  EXPECT_EQ(titles.back(), "Quit Tallowmere");
  for (const char* title : {"Always Copy", "Reveal Last Drop", "Undo Last Move or Copy"}) {
    SCOPED_TRACE(title);
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
  }
  EXPECT_FALSE(item.menu().actions().front()->isEnabled());

  QAction* quit = item.menu().actions().back();
  ASSERT_TRUE(pointerTo(item.menu().mapToGlobal(item.menu().actionGeometry(quit).center())));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(waitUntil([&] { return services.terminated == 1; }));
}

TEST_F(XProgram, ACardStandsAtItsCoordinatesAboveOtherWindowsWithoutTakingTheFocus) {
  QWidget other;
  other.setWindowTitle("other");
  other.setGeometry(80, 80, 500, 500);
  other.show();
  other.activateWindow();
  const unsigned long otherId = other.winId();
  ASSERT_TRUE(waitUntil([&] {
    const auto active = rootWindows("_NET_ACTIVE_WINDOW");
    return !active.empty() && active.front() == otherId;
  })) << "the ordinary window never became active";

  const auto view = std::make_shared<RecordingView>();
  const Rect frame{{150, 600}, {174, 120}};
  auto panel = panels.makeFloatingCard(view, frame, [] {
    PanelSettings s;
    s.borderless = true;
    s.nonActivating = true;
    s.level = WindowLevel::floating;
    s.ignoresCycle = true;
    s.clearBackground = true;
    s.backdrop = Backdrop{12};
    return s;
  }());
  panel->showWithoutActivating();
  QWidget& card = *static_cast<QtPanel&>(*panel).widget();
  const unsigned long cardId = card.winId();
  ASSERT_TRUE(waitUntil([&] { return geometryOf(cardId).viewable; }));

  const QRect expected = toQtPixels(frame);
  const XGeometry seen = geometryOf(cardId);
  EXPECT_EQ(seen.x, expected.x());
  EXPECT_EQ(seen.y, expected.y());
  EXPECT_EQ(seen.width, expected.width());
  EXPECT_EQ(seen.height, expected.height());

  const auto above = [&] {
    const auto stack = rootWindows("_NET_CLIENT_LIST_STACKING");
    const auto o = std::find(stack.begin(), stack.end(), otherId);
    const auto c = std::find(stack.begin(), stack.end(), cardId);
    return o != stack.end() && c != stack.end() && c > o;
  };
  EXPECT_TRUE(waitUntil(above)) << "the card is not above the ordinary window";
  // Clicking the card leaves the focus where it was, and the card on top.
  ASSERT_TRUE(pointerTo(expected.center()));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(pointerTo({100, 100}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  EXPECT_EQ(rootWindows("_NET_ACTIVE_WINDOW").front(), otherId);
  EXPECT_TRUE(above());
}

// A drag by a real drag source, driven by the test's hand through the X server.
struct XDrag : XProgram {
  std::string root = folder.path() + "/Root";
  std::string item = folder.path() + "/Report.txt";
  std::string ready = folder.path() + "/ready";
  std::unique_ptr<Child> source;
  const Point opening{300, 600};

  void SetUp() override {
    XProgram::SetUp();
    if (IsSkipped()) return;
    writeFile(item, "quarterly");
  }
  void TearDown() override {
    if (ctrl) xdotool({"keyup", "ctrl"});
    if (desktop.held) {
      xdotool({"key", "Escape"});
      xdotool({"mouseup", "1"});
    }
    source.reset();
    XProgram::TearDown();
  }

  // The first card, shown for the root folder beside the opening point.
  Destination& open() {
    app->cascade().probeOpen(Url::file(root, true), opening);
    EXPECT_TRUE(waitUntil([&] {
      return app->cascade().views().size() == 1 &&
             static_cast<QtPanel&>(*app->cascade().panels()[0]).widget()->isVisible();
    })) << "the card never showed";
    return *app->cascade().views().at(0);
  }

  // Where a point of the card lies on the X screen.
  QPointF onScreen(Destination& card, Point inView) {
    const Rect r = card.window()->rectToScreen({inView, {0, 0}});
    return toQt(r.origin);
  }

  // The hand presses on the drag source at the opening point and starts dragging.
  void pickUp() {
    const QPointF at = toQt(opening);
    source = Child::spawn(
        {std::string(TALLOWMERE_DRAG_SOURCE), item, number(at.x()), number(at.y()), ready});
    ASSERT_TRUE(source);
    ASSERT_TRUE(waitUntil([&] { return exists(ready); })) << "the drag source never showed";
    ASSERT_TRUE(pointerTo(at));
    desktop.held = true;
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    desktop.tell(MouseEvent::leftDown);
    for (int step = 1; step <= 3; ++step)
      ASSERT_TRUE(pointerTo({at.x() + 4 * step, at.y()}));
    // A move before the source's drag is under way would reach no card.
    ASSERT_TRUE(waitUntil([&] { return exists(ready + ".dragging"); })) << "the drag never began";
    desktop.tell(MouseEvent::leftDragged);
  }

  void moveTo(QPointF to) {
    const QPointF from = toQt(desktop.pointer());
    for (int step = 1; step <= 5; ++step)
      ASSERT_TRUE(pointerTo(from + (to - from) * (step / 5.0)));
  }

  void letGo() {
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    desktop.held = false;
    desktop.tell(MouseEvent::leftUp);
  }

  // The copy key goes down while the drag is under way, and stays down until the test ends.
  void holdCtrl() {
    ctrl = true;
    ASSERT_TRUE(xdotool({"keydown", "ctrl"}));
    ASSERT_TRUE(waitUntil([&] { return (services.modifierFlags() & Modifier::copy) != 0; }))
        << "the program never saw Ctrl held";
  }

  bool ctrl = false;
};

TEST_F(XDrag, ReleasedOnARowTheFileIsMovedThere) {
  makeFolders(root + "/Alpha");
  makeFolders(root + "/Beta");
  Destination& card = open();
  pickUp();
  moveTo(onScreen(card, {card.rowFrame(1).midX(), card.rowFrame(1).midY()}));
  ASSERT_TRUE(waitUntil([&] { return app->cascade().current() == &card && card.selected() == 1; }))
      << "the drag never reached the row";
  letGo();
  ASSERT_TRUE(waitUntil([&] { return exists(root + "/Beta/Report.txt"); }))
      << app->statusMenu().diagnostics();
  EXPECT_FALSE(exists(item));
  EXPECT_TRUE(waitUntil([&] { return source->ended(); }));
  EXPECT_TRUE(waitUntil([&] { return app->cascade().views().empty(); }));
}

TEST_F(XDrag, WithCtrlHeldTheFileIsCopiedThere) {
  makeFolders(root + "/Alpha");
  makeFolders(root + "/Beta");
  Destination& card = open();
  pickUp();
  holdCtrl();
  moveTo(onScreen(card, {card.rowFrame(1).midX(), card.rowFrame(1).midY()}));
  ASSERT_TRUE(waitUntil([&] { return app->cascade().current() == &card && card.selected() == 1; }))
      << "the drag never reached the row";
  letGo();
  ASSERT_TRUE(waitUntil([&] { return exists(root + "/Beta/Report.txt"); }))
      << app->statusMenu().diagnostics();
  EXPECT_TRUE(exists(item)) << "a copy leaves the original";
  EXPECT_EQ(readFile(root + "/Beta/Report.txt"), "quarterly");
  ASSERT_TRUE(waitUntil([&] { return !app->filer().busy(); }));
  ASSERT_TRUE(app->filer().receipt());
  EXPECT_FALSE(app->filer().receipt()->moved());
  EXPECT_TRUE(waitUntil([&] { return source->ended(); }));
  EXPECT_TRUE(waitUntil([&] { return app->cascade().views().empty(); }));
}

TEST_F(XDrag, ReleasedOnThePaddingBandItIsRefusedAndTheCascadeCloses) {
  makeFolders(root + "/Alpha");
  makeFolders(root + "/Beta");
  Destination& card = open();
  ASSERT_FALSE(card.scrollable());
  pickUp();
  moveTo(onScreen(card, {card.rowFrame(1).midX(), card.panelHeight() - 2}));
  ASSERT_TRUE(waitUntil([&] { return app->cascade().current() == &card; }))
      << "the drag never reached the card";
  letGo();
  ASSERT_TRUE(waitUntil([&] { return app->cascade().views().empty(); }))
      << "the cascade stayed open";
  EXPECT_TRUE(exists(item));
  EXPECT_FALSE(exists(root + "/Beta/Report.txt"));
}

TEST_F(XDrag, APointerRestingInALongCardsLowerBandScrollsIt) {
  for (int i = 1; i <= 30; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", i);
    makeFolders(root + "/" + name);
  }
  Destination& card = open();
  ASSERT_TRUE(card.scrollable());
  pickUp();
  const QPointF band = onScreen(card, {card.rowFrame(0).midX(), card.panelHeight() - 8});
  moveTo(band);
  // Resting as a hand does, trembling by a point, so that a position the card heard before it
  // took the drag is told again.
  int tremble = 0;
  ASSERT_TRUE(waitUntil([&] {
    (void)pointerTo(band + QPointF(++tremble % 2, 0));
    return card.offset() >= 3;
  })) << "offset "
      << card.offset();
  EXPECT_TRUE(exists(item));
}

// The program as launched, the edge zone on the right edge.
struct XZone : XDrag {
  void launch(bool watching) {
    desktop.watching = watching;
    app->applicationDidFinishLaunching();
  }
  bool zoneOnScreen() const {
    const Panel* panel = app->zone().panel();
    if (!panel) return false;
    const QWidget* widget = static_cast<const QtPanel*>(panel)->widget();
    return widget && widget->isVisible();
  }
};

TEST_F(XZone, ADragOfTheTestsSourceIntoTheZoneIsFiledThroughTheDestinationsCard) {
  launch(true);
  makeFolders(root + "/Alpha");
  app->destinations().pin(Url::file(root, true));
  ASSERT_TRUE(waitUntil([&] { return app->probe()->enabled(); }));
  EXPECT_FALSE(zoneOnScreen()) << "no drag is held";

  pickUp();
  ASSERT_TRUE(waitUntil([&] { return zoneOnScreen(); })) << "the zone never showed";
  const Rect zone = *app->zone().frame();
  moveTo(toQt(Point{zone.midX(), zone.midY()}));
  ASSERT_TRUE(waitUntil([&] {
    return app->cascade().views().size() == 1 &&
           static_cast<QtPanel&>(*app->cascade().panels()[0]).widget()->isVisible();
  })) << "the Destinations card never showed: "
      << app->statusMenu().diagnostics();
  Destination& card = *app->cascade().views().at(0);
  ASSERT_EQ(card.rows.size(), 2u);
  EXPECT_TRUE(card.rows[0].heading);
  EXPECT_EQ(card.rows[1].title, "Root");

  moveTo(onScreen(card, {card.rowFrame(1).midX(), card.rowFrame(1).midY()}));
  ASSERT_TRUE(waitUntil([&] { return app->cascade().current() == &card && card.selected() == 1; }))
      << "the drag never reached the row";
  letGo();
  ASSERT_TRUE(waitUntil([&] { return exists(root + "/Report.txt"); }))
      << app->statusMenu().diagnostics();
  EXPECT_FALSE(exists(item));
  EXPECT_TRUE(waitUntil([&] { return source->ended(); }));
  EXPECT_TRUE(waitUntil([&] { return !zoneOnScreen(); })) << "hidden once the drag is over";
  EXPECT_TRUE(waitUntil([&] { return app->cascade().views().empty(); }));
}

// Where held drags cannot be watched, the zone stays as a strip, and it still takes the drag.
TEST_F(XZone, WithoutWatchingItIsAStripThatStaysAndStillTakesTheDrag) {
  launch(false);
  ASSERT_TRUE(waitUntil([&] { return zoneOnScreen(); })) << "the strip never showed";
  EXPECT_TRUE(app->zone().strip());
  const Rect strip = *app->zone().frame();
  EXPECT_EQ(strip.size.width, EdgeZone::stripThickness);

  pickUp();
  moveTo(toQt(Point{strip.midX(), strip.midY()}));
  ASSERT_TRUE(waitUntil([&] { return app->cascade().views().size() == 1; }))
      << "the strip took no drag";
  moveTo(toQt(Point{strip.minX() - 400, strip.midY()}));
  letGo();
  EXPECT_TRUE(waitUntil([&] { return app->cascade().views().empty(); }));
  EXPECT_TRUE(exists(item));
  EXPECT_TRUE(zoneOnScreen()) << "the strip stays";
}

} // namespace
} // namespace tallowmere::testing
