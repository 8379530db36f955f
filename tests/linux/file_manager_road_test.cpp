// The whole road of a drop with a real file manager: its window on the practice folder, a
// drag from it that the program watches through the accessibility bus, the cascade of cards,
// the release on a row, and the undo from the tray menu.
#include "platform/element_tree.h"
#include "platform/linux/x11/accessibility_switch.h"
#include "platform/linux/x11/atspi_element_tree.h"
#include "platform/linux/x11/x_connection.h"
#include "tests/linux/private_bus.h"
#include "tests/linux/x_test_session.h"
#include "tests/support/temporary_folder.h"
#include "tests/x/item_scan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace tallowmere::testing {
namespace {

constexpr double cardWidth = 174;

// A GTK 2 module that the file manager's environment asks for, and the Debian package that
// holds it.
struct Gtk2Module {
  const char* name;
  const char* package;
};

struct Manager {
  const char* program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  // Screen pixels to the program's point, as on a high-density screen.
  int scale = 1;
  std::vector<Gtk2Module> modules = {};
  // Keys pressed in its window first, to switch to a view whose items can be read.
  std::vector<std::string> keys = {};
  // A row is dragged by its name: a press beside it starts a selection (Thunar, Dolphin).
  bool pressOnName = false;
  // The window's width, so that its path buttons show the whole path (0: as it opens).
  int width = 0;
};

std::string name(const Manager& manager) {
  return std::string(manager.program) + (manager.scale == 1 ? "" : "_scaled");
}

std::ostream& operator<<(std::ostream& out, const Manager& manager) {
  return out << name(manager);
}

std::string output(const std::vector<std::string>& argv) {
  std::vector<std::string> resolved = argv;
  resolved.front() = which(argv.front()).value_or(argv.front());
  return capture(resolved).value_or("");
}

// The program's cards on the screen, drawn at this scale.
std::vector<ShownWindow> cards(int scale) {
  std::vector<ShownWindow> all = shownWindows({"--class", "tallowmere"});
  std::erase_if(all, [&](const ShownWindow& box) {
    return box.width != static_cast<int>(cardWidth) * scale;
  });
  return all;
}

// The centre of a card's row, as the cards lay their rows out in points.
std::pair<int, int> row(const ShownWindow& card, int index, int scale) {
  return {card.x + static_cast<int>(cardWidth / 2) * scale,
          card.y + (25 + 5 + 25 * index + 12) * scale};
}

// A move with --sync to where the pointer already is would wait for ever.
bool moveTo(std::pair<int, int> at) {
  const std::string x = std::to_string(at.first), y = std::to_string(at.second);
  if (output({"xdotool", "getmouselocation"}).starts_with("x:" + x + " y:" + y + " ")) return true;
  return xdotool({"mousemove", "--sync", x, y});
}

bool dragUnderWay(XConnection& x) {
  const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      x.get(), xcb_get_selection_owner(x.get(), x.atom("XdndSelection")), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

bool exists(const std::string& path) {
  return std::filesystem::exists(path);
}

// Whether GTK 2 finds the module where it looks for one: the folders of GTK_PATH, then its own
// library folder, each with and without its binary version. GTK 2 says nothing of a module it
// does not find, and the file manager then stays off the accessibility bus.
bool gtk2ModuleFound(const std::string& name) {
  std::vector<std::string> roots;
  if (const char* path = std::getenv("GTK_PATH")) {
    std::string list = path;
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) roots.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  roots.push_back("/usr/lib/" TALLOWMERE_LIBRARY_ARCHITECTURE "/gtk-2.0");
  roots.push_back("/usr/lib/gtk-2.0");
  for (const auto& root : roots) {
    for (const char* folder : {"/2.10.0/modules/", "/modules/"})
      if (exists(root + folder + "lib" + name + ".so")) return true;
  }
  return false;
}

class FileManagerRoad : public ::testing::TestWithParam<Manager> {};

TEST_P(FileManagerRoad, FilesSampleIntoInvoicesThroughTheCardsAndUndoesIt) {
  REQUIRE_X();
  const Manager& manager = GetParam();
  const auto program = which(manager.program);
  if (!program)
    GTEST_SKIP() << manager.program << " is not installed (scripts/bootstrap installs it)";

  for (const auto& module : manager.modules) {
    SCOPED_TRACE(module.name);
    ASSERT_TRUE(gtk2ModuleFound(module.name))
        << manager.program << " needs the GTK 2 module " << module.name << ", which the package "
        << module.package << " holds (scripts/bootstrap installs it)";
  }

  TemporaryFolder folder;
  for (const char* name : {"home", "config/tallowmere", "data", "cache", "runtime"})
    makeFolders(folder / name);
  ::chmod((folder / "runtime").c_str(), 0700);
  std::vector<std::string> environment{"HOME=" + folder / "home",
                                       "XDG_CONFIG_HOME=" + folder / "config",
                                       "XDG_DATA_HOME=" + folder / "data",
                                       "XDG_CACHE_HOME=" + folder / "cache",
                                       "XDG_RUNTIME_DIR=" + folder / "runtime",
                                       "GSETTINGS_BACKEND=memory"};
  PrivateBus bus(folder.path(), PrivateBus::Services::activated, environment);
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  Watches answers;
  AccessibilitySwitch accessibility(bus.address(), answers.hook());
  accessibility.enable();
  if (!answers.waitUntil([&] { return accessibility.enabled(); }, 5000))
    GTEST_SKIP() << "the accessibility bus cannot start here (at-spi2-core is not installed)";

  // The practice folder, as the program's own practice drop makes it.
  const std::string practice = folder / "practice";
  for (const char* name :
       {"Clients/Juniper Studio/2026/Invoices", "Clients/Juniper Studio/2026/Receipts",
        "Clients/Juniper Studio/2025", "Clients/Archive", "Clients/Northwind", "Sample Folder"})
    makeFolders(practice + "/" + name);
  writeFile(practice + "/Sample.txt", "Disposable drag test");
  const std::string invoices = practice + "/Clients/Juniper Studio/2026/Invoices";

  // Qt asks the accessibility bus's registry to take its application once, at its start: the
  // registry answers first, as in a session that started it long before.
  const std::string reply =
      output({"gdbus", "call", "--address", bus.address(), "--dest", "org.a11y.Bus",
              "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"});
  const auto from = reply.find("('"), to = reply.rfind("',)");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos && to > from)
      << "the accessibility bus has no address: " << reply;
  const std::string accessibilityBus = reply.substr(from + 2, to - from - 2);
  ASSERT_TRUE(answers.waitUntil([&] {
    return run({"gdbus", "call", "--address", accessibilityBus, "--dest", "org.a11y.atspi.Registry",
                "--object-path", "/org/a11y/atspi/accessible/root", "--method",
                "org.a11y.atspi.Accessible.GetChildren"});
  })) << "the accessibility bus's registry does not answer";

  std::vector<std::string> argv{*program};
  argv.insert(argv.end(), manager.arguments.begin(), manager.arguments.end());
  argv.push_back(practice);
  std::vector<std::string> managerEnvironment = environment;
  managerEnvironment.insert(managerEnvironment.end(), manager.environment.begin(),
                            manager.environment.end());
  const auto fileManager = Child::spawn(argv, managerEnvironment);
  ASSERT_TRUE(fileManager);
  Watches watches;
  std::vector<ShownWindow> shown;
  watches.waitUntil(
      [&] {
        shown = shownWindows({"--name", "^practice($| )"});
        return !shown.empty() || fileManager->ended();
      },
      20000);
  if (shown.empty())
    GTEST_SKIP() << manager.program << " did not show a window on the practice folder here";
  ShownWindow window = shown.front();
  if (!manager.keys.empty() || manager.width > 0) {
    const auto id = output({"xdotool", "search", "--name", "^practice($| )"});
    const std::string first = id.substr(0, id.find('\n'));
    if (manager.width > 0) {
      ASSERT_TRUE(xdotool({"windowsize", "--sync", first, std::to_string(manager.width),
                           std::to_string(window.height)}));
      ASSERT_TRUE(watches.waitUntil([&] {
        shown = shownWindows({"--name", "^practice($| )"});
        return !shown.empty() && shown.front().width == manager.width;
      })) << "the window was not made wider";
      window = shown.front();
    }
    ASSERT_TRUE(xdotool({"windowactivate", "--sync", first}));
    for (const auto& key : manager.keys)
      ASSERT_TRUE(xdotool({"key", key}));
  }

  AtspiElementTree tree({}, bus.address());
  std::map<std::string, std::pair<int, int>> found;
  const double until = tree.clock() + 60;
  const bool listed =
      watches.waitUntil(
          [&] {
            found = items(tree, window, {practice + "/Sample.txt", practice + "/Clients"}, until,
                          manager.pressOnName);
            return found.size() == 2 || tree.clock() >= until;
          },
          65000) &&
      found.size() == 2;
  ASSERT_TRUE(listed) << "the items of the window were not found through the accessibility bus";
  const auto sample = found.at(practice + "/Sample.txt");
  const auto clients = found.at(practice + "/Clients");

  std::ofstream(folder / "config/tallowmere/settings") << "setupComplete=true\n";
  std::vector<std::string> programEnvironment = environment;
  programEnvironment.insert(programEnvironment.end(),
                            {"QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0",
                             "QT_SCALE_FACTOR=" + std::to_string(manager.scale)});
  const auto tallowmere = Child::spawn({TALLOWMERE_PROGRAM}, programEnvironment);
  ASSERT_TRUE(tallowmere);
  std::optional<std::pair<int, int>> icon;
  ASSERT_TRUE(
      watches.waitUntil(
          [&] { return (icon = dockedIcon("tallowmere")).has_value() || tallowmere->ended(); },
          15000) &&
      icon)
      << "the program's icon never docked in the tray";

  // Press on Sample.txt and drag past the threshold, towards Clients.
  XConnection x({});
  ASSERT_TRUE(moveTo(sample));
  ASSERT_TRUE(xdotool({"mousedown", "1"}));
  for (int step = 1; step <= 40 && !dragUnderWay(x); ++step) {
    const auto at = std::pair{sample.first + (clients.first - sample.first) * step / 40,
                              sample.second + (clients.second - sample.second) * step / 40};
    ASSERT_TRUE(moveTo(at));
  }
  ASSERT_TRUE(dragUnderWay(x)) << "the file manager did not start a drag";
  ASSERT_TRUE(moveTo(clients));

  // Rest over Clients: its card opens beside the pointer, Archive, Juniper Studio, Northwind.
  std::vector<ShownWindow> open;
  ASSERT_TRUE(watches.waitUntil([&] { return (open = cards(manager.scale)).size() == 1; }, 15000))
      << "no card opened over Clients";
  const ShownWindow first = open.front();
  EXPECT_LT(std::abs(first.x - clients.first), 400);
  EXPECT_LT(std::abs(first.y - clients.second), 400);

  // Walk down Juniper Studio (row 1), 2026 (row 1 of 2025, 2026) and Invoices (row 0).
  const auto next = [&](const ShownWindow& card, int index) -> std::optional<ShownWindow> {
    const std::size_t before = cards(manager.scale).size();
    if (!moveTo(row(card, index, manager.scale))) return std::nullopt;
    std::optional<ShownWindow> opened;
    watches.waitUntil(
        [&] {
          const auto now = cards(manager.scale);
          if (now.size() <= before) return false;
          for (const auto& each : now)
            if (each.x != card.x &&
                std::none_of(open.begin(), open.end(),
                             [&](const ShownWindow& known) { return known == each; }))
              opened = each;
          return opened.has_value();
        },
        10000);
    if (opened) open.push_back(*opened);
    return opened;
  };
  const auto juniper = next(first, 1);
  ASSERT_TRUE(juniper) << "resting on Juniper Studio opened no card";
  const auto year = next(*juniper, 1);
  ASSERT_TRUE(year) << "resting on 2026 opened no card";
  ASSERT_TRUE(moveTo(row(*year, 0, manager.scale)));
  const auto [ix, iy] = row(*year, 0, manager.scale);
  ASSERT_TRUE(moveTo({ix + 2, iy}));
  ASSERT_TRUE(xdotool({"mouseup", "1"}));

  ASSERT_TRUE(watches.waitUntil([&] {
    return exists(invoices + "/Sample.txt") && !exists(practice + "/Sample.txt");
  })) << "Sample.txt was not filed into Invoices";
  EXPECT_EQ(readFile(invoices + "/Sample.txt"), "Disposable drag test");

  // "Undo Last Move" from the tray menu: the third item that can be chosen. The tray may have
  // laid its icons out again since the program docked, so the icon is looked up anew; a few
  // tries, each waiting for the menu, as a freshly docked icon may miss a click.
  const auto menuOpen = [&] {
    const auto menus = shownWindows({"--class", "tallowmere"});
    return std::any_of(menus.begin(), menus.end(), [&](const ShownWindow& box) {
      return box.width > 60 && box.width != static_cast<int>(cardWidth) * manager.scale &&
             icon->first > box.x - 100 && icon->first < box.x + box.width + 100;
    });
  };
  bool menu = false;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    icon = dockedIcon("tallowmere");
    ASSERT_TRUE(icon) << "the program's icon left the tray";
    ASSERT_TRUE(moveTo(*icon));
    ASSERT_TRUE(xdotool({"click", "1"}));
    menu = watches.waitUntil(menuOpen, 5000);
  }
  ASSERT_TRUE(menu) << "the tray menu did not open";
  ASSERT_TRUE(xdotool({"key", "Down", "Down", "Down", "Return"}));
  EXPECT_TRUE(watches.waitUntil([&] {
    return exists(practice + "/Sample.txt") && !exists(invoices + "/Sample.txt");
  })) << "Undo Last Move did not put Sample.txt back";
}

INSTANTIATE_TEST_SUITE_P(
    FileManagers, FileManagerRoad,
    ::testing::Values(Manager{"caja", {"--no-desktop"}, {}},
                      // GTK 4 draws through GL, which an X server without a GPU does in
                      // software, a core's worth of it on a small machine.
                      Manager{"nautilus", {"--new-window"}, {"GSK_RENDERER=cairo"}},
                      // GTK 2 loads its accessibility bridge only when asked to.
                      Manager{"pcmanfm",
                              {},
                              {"GTK_MODULES=gail:atk-bridge"},
                              1,
                              {{"gail", "libgail-common"}, {"atk-bridge", "libatk-adaptor"}}},
                      // Thunar's list view is the one whose items it exposes.
                      Manager{"thunar", {}, {}, 1, {}, {"ctrl+2"}, true},
                      // Qt reads the accessibility switch only at its start, which the test
                      // turns on before; its breadcrumb shows no more of a long path than it
                      // has room for.
                      Manager{"dolphin", {"--new-window"}, {}, 1, {}, {"ctrl+3"}, true, 1200},
                      // The program's points twice the screen's pixels.
                      Manager{"caja", {"--no-desktop"}, {}, 2}),
    [](const ::testing::TestParamInfo<Manager>& test) { return name(test.param); });

} // namespace
} // namespace tallowmere::testing
