// The road from a pause over a folder in each served file manager (Caja in its icon and list
// views, Thunar and Dolphin in theirs, the Nautilus grid) to the program's first card on the
// screen, the hit lookup at that pause with the bus calls it makes, and what the program costs
// while the pointer merely moves and while nothing happens, on an X session, a session bus and
// an accessibility bus of its own. Skips, saying why, where any of them cannot start; a file
// manager that is not installed is passed over (X_ROAD_MANAGERS="thunar dolphin" picks some).
// Figures are medians; the first road over a file manager is given apart, as it pays for what
// the program learns of its window once.
#include "filing/listing.h"
#include "finder/finder_hit.h"
#include "finder/finder_probe.h"
#include "platform/linux/x11/accessibility_switch.h"
#include "platform/linux/x11/atspi_calls.h"
#include "platform/linux/x11/atspi_element_tree.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_desktop.h"
#include "platform/posix/posix_file_system.h"
#include "tests/linux/private_bus.h"
#include "tests/support/temporary_folder.h"
#include "tests/x/item_scan.h"
#include "tests/x/x_session.h"

#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <sys/uio.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::bench {
namespace {

using testing::Child;
using testing::which;

constexpr int roads = 12;
constexpr int approach = 12; // pixels of each of the last moves, into the folder
constexpr int approachSteps = 4;
constexpr double cardWidth = 174;
constexpr double movingSeconds = 20;
constexpr double idleSeconds = 20;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

// The process's user and system time, all its threads.
double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto end = text.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  double ticks = 0;
  // The state is the third field; utime and stime the 14th and 15th.
  for (int index = 3; index <= 15 && fields >> field; ++index)
    if (index >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The time on the processor of the process's main thread, which the loop and the button
// monitor run on, to the nanosecond.
double mainThreadSeconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  schedstat >> nanoseconds;
  return nanoseconds / 1e9;
}

// How often the process's main thread, which the loop runs on, was switched in: its wake-ups,
// roughly. The pools' threads come and go.
long switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:"))
      total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

// Descriptors watched by polling them while the bench waits.
class Watches {
public:
  DescriptorWatch hook() {
    return [this](int fd, std::function<void()> readable) {
      auto token = std::make_shared<int>(0);
      entries_.push_back({fd, std::move(readable), token});
      return std::shared_ptr<void>(token);
    };
  }
  bool waitUntil(const std::function<bool()>& condition, double seconds) {
    const double deadline = now() + seconds;
    while (!condition()) {
      if (now() > deadline) return condition();
      std::erase_if(entries_, [](const Entry& entry) { return entry.alive.expired(); });
      std::vector<pollfd> fds;
      for (const auto& entry : entries_)
        fds.push_back({entry.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      const auto entries = entries_;
      for (std::size_t i = 0; i < fds.size(); ++i)
        if ((fds[i].revents & POLLIN) != 0 && !entries[i].alive.expired()) entries[i].readable();
    }
    return true;
  }

private:
  struct Entry {
    int fd;
    std::function<void()> readable;
    std::weak_ptr<void> alive;
  };
  std::vector<Entry> entries_;
};

bool run(std::vector<std::string> argv) {
  const auto path = which(argv.front());
  if (!path) return false;
  argv.front() = *path;
  const auto child = Child::spawn(argv);
  return child && testing::pollUntil([&] { return child->ended(); }, 20000) && child->status() == 0;
}

bool xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run(argv);
}

std::pair<int, int> pointerNow() {
  const auto out = testing::capture({which("xdotool").value_or("xdotool"), "getmouselocation"});
  int x = -1, y = -1;
  if (out) std::sscanf(out->c_str(), "x:%d y:%d", &x, &y);
  return {x, y};
}

// A move with --sync to where the pointer already is would wait for ever.
bool moveTo(std::pair<int, int> at) {
  if (pointerNow() == at) return true;
  return xdotool({"mousemove", "--sync", std::to_string(at.first), std::to_string(at.second)});
}

// The server's view of the road, on a connection of the bench's own: when the pointer last
// moved, and when each of the program's cards was created and mapped.
class Witness {
public:
  Witness() : x_("") {
    xcb_connection_t* c = x_.get();
    const std::uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, x_.root(), XCB_CW_EVENT_MASK, events);
    struct {
      xcb_input_event_mask_t head;
      std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    std::free(version);
    xcb_input_xi_select_events(c, x_.root(), 1, &mask.head);
    // Relative moves as long as they are asked for.
    xcb_change_pointer_control(c, 1, 1, 0, 1, 1);
    xcb_flush(c);
    opcode_ = xcb_get_extension_data(c, &xcb_input_id)->major_opcode;
  }

  struct Card {
    double created = 0;
    double managed = 0; // reparented by the window manager, which then maps it
    double mapped = 0;
  };

  // Reads what came, waiting at most `seconds` for the first of it.
  void pump(double seconds) {
    xcb_connection_t* c = x_.get();
    pollfd ready{x_.fd(), POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(seconds * 1000));
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
      const double at = now();
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        if (generic->extension == opcode_ && generic->event_type == XCB_INPUT_RAW_MOTION)
          lastMotion = at;
      } else if (type == XCB_CREATE_NOTIFY) {
        const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
        const std::uint32_t events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_change_window_attributes(c, created->window, XCB_CW_EVENT_MASK, events);
        xcb_flush(c);
        created_[created->window] = at;
      } else if (type == XCB_REPARENT_NOTIFY) {
        const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get());
        if (moved->event == moved->window) managed_[moved->window] = at;
      } else if (type == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        if (map->event == map->window && isCard(map->window)) {
          const double created = created_.count(map->window) ? created_[map->window] : at;
          shown[map->window] = {created,
                                managed_.count(map->window) ? managed_[map->window] : created, at};
        }
      } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
        const auto* gone = reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get());
        shown.erase(gone->window);
      }
    }
  }

  // A relative move of the pointer through the server's XTEST device, as a mouse makes it:
  // told at once, without a tool to start on a loaded machine.
  void nudge(int dx, int dy) {
    static xcb_extension_t xtest = {"XTEST", 0};
    struct {
      std::uint8_t major = 0, minor = 0;
      std::uint16_t length = 0;
      std::uint8_t type = XCB_MOTION_NOTIFY, relative = 1;
      std::uint8_t pad0[2] = {};
      std::uint32_t time = XCB_CURRENT_TIME;
      xcb_window_t root = XCB_WINDOW_NONE;
      std::uint8_t pad1[8] = {};
      std::int16_t x = 0, y = 0;
      std::uint8_t pad2[7] = {};
      std::uint8_t device = 0;
    } fake;
    static_assert(sizeof fake == 36);
    fake.x = static_cast<std::int16_t>(dx);
    fake.y = static_cast<std::int16_t>(dy);
    iovec parts[3];
    parts[2].iov_base = &fake;
    parts[2].iov_len = sizeof fake;
    const xcb_protocol_request_t request{1, &xtest, 2, 1};
    xcb_send_request(x_.get(), 0, parts + 2, &request);
    xcb_flush(x_.get());
  }

  double lastMotion = 0;
  std::map<xcb_window_t, Card> shown;

private:
  bool isCard(xcb_window_t window) {
    const auto names = x_.bytes(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!names || names->find("tallowmere") == std::string::npos) return false;
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x_.get(), xcb_get_geometry(x_.get(), window), nullptr));
    return geometry && geometry->width == static_cast<int>(cardWidth);
  }

  XConnection x_;
  std::uint8_t opcode_ = 0;
  std::map<xcb_window_t, double> created_;
  std::map<xcb_window_t, double> managed_;
};

// A file manager in one of its views, as the road drives it.
struct Manager {
  const char* program;
  const char* view;
  std::vector<std::string> arguments;
  std::vector<std::string> environment = {};
  // Keys pressed in its window first, to switch to the view.
  std::vector<std::string> keys = {};
  // A row is dragged by its name: a press beside it starts a selection.
  bool pressOnName = false;
  // The window's width, so that its path buttons show the whole path (0: as it opens).
  int width = 0;
};

const std::vector<Manager> managers{
    {"caja", "icon view", {"--no-desktop"}},
    {"caja", "list view", {"--no-desktop"}, {}, {"ctrl+2"}},
    {"thunar", "list view", {}, {}, {"ctrl+2"}, true},
    {"dolphin", "details view", {"--new-window"}, {}, {"ctrl+3"}, true, 1200},
    // GTK 4 draws through GL, which an X server without a GPU does in software.
    {"nautilus", "grid view", {"--new-window"}, {"GSK_RENDERER=cairo"}},
};

// The bus calls that the element tree makes, by method, while a count runs.
struct CallCount {
  std::mutex mutex;
  std::map<std::string, std::pair<long, double>> byMethod; // calls, seconds
  long total = 0;
};
CallCount calls;

void countCall(const char* interface, const char* method, double seconds) {
  const std::lock_guard lock(calls.mutex);
  std::string_view named = interface;
  named = named.substr(named.rfind('.') + 1);
  auto& [count, spent] = calls.byMethod[std::string(named) + "." + method];
  ++count;
  spent += seconds;
  ++calls.total;
}

void resetCalls() {
  const std::lock_guard lock(calls.mutex);
  calls.byMethod.clear();
  calls.total = 0;
}

int skip(const std::string& why) {
  std::cout << "x_road_bench: skipped: " << why << '\n';
  return 0;
}

// The program's time on the processor over a span in which `during` runs, scaled to a minute.
struct Cost {
  double perMinute = 0;
  double mainPerMinute = 0;
  double wakesPerSecond = 0;
};

Cost costWhile(pid_t pid, const std::function<void()>& during) {
  const double cpu = cpuSeconds(pid);
  const double main = mainThreadSeconds(pid);
  const long woke = switches(pid);
  const double start = now();
  during();
  const double span = now() - start;
  return {(cpuSeconds(pid) - cpu) * 60 / span, (mainThreadSeconds(pid) - main) * 60 / span,
          static_cast<double>(switches(pid) - woke) / span};
}

std::string output(const std::vector<std::string>& argv) {
  std::vector<std::string> resolved = argv;
  resolved.front() = which(argv.front()).value_or(argv.front());
  return testing::capture(resolved).value_or("");
}

// What one file manager's roads measured, each a median of the roads after the first.
struct Figures {
  std::vector<double> total, created, lookups, listings, callsPerLookup;
  std::optional<double> first;      // the first road's pause end to card mapped
  std::optional<double> coldLookup; // the first lookup of a fresh tree on the window
  long coldCalls = 0;
  std::map<std::string, std::pair<long, double>> byMethod; // over the warm lookups
  int missed = 0, early = 0;
  std::string log;
};

struct Session {
  std::vector<std::string> environment;
  std::string busAddress;
  std::string practice;
  Watches& watches;
  Witness& witness;
  XDesktop& desktop;
  PosixFileSystem& fs;
};

// The roads over one file manager: a drag from Sample.txt to a pause over Clients, the card
// mapped, and the hit lookup the probe makes there, done again here while the drag is held.
std::optional<Figures> roadsOver(Session& session, const Manager& manager, std::string& whyNot) {
  const auto program = which(manager.program);
  if (!program) {
    whyNot = std::string(manager.program) + " is not installed";
    return std::nullopt;
  }
  std::vector<std::string> argv{*program};
  argv.insert(argv.end(), manager.arguments.begin(), manager.arguments.end());
  argv.push_back(session.practice);
  std::vector<std::string> environment = session.environment;
  environment.insert(environment.end(), manager.environment.begin(), manager.environment.end());
  const auto fileManager = Child::spawn(argv, environment);
  if (!fileManager) {
    whyNot = std::string(manager.program) + " cannot start";
    return std::nullopt;
  }
  std::vector<testing::ShownWindow> shown;
  session.watches.waitUntil(
      [&] {
        shown = testing::shownWindows({"--name", "^practice($| )"});
        return !shown.empty() || fileManager->ended();
      },
      20);
  if (shown.empty()) {
    whyNot = std::string(manager.program) + " did not show a window on the practice folder";
    return std::nullopt;
  }
  testing::ShownWindow window = shown.front();
  if (!manager.keys.empty() || manager.width > 0) {
    const auto id = output({"xdotool", "search", "--name", "^practice($| )"});
    const std::string first = id.substr(0, id.find('\n'));
    if (manager.width > 0) {
      xdotool({"windowsize", "--sync", first, std::to_string(manager.width),
               std::to_string(window.height)});
      session.watches.waitUntil(
          [&] {
            shown = testing::shownWindows({"--name", "^practice($| )"});
            return !shown.empty() && shown.front().width == manager.width;
          },
          10);
      if (!shown.empty()) window = shown.front();
    }
    xdotool({"windowactivate", "--sync", first});
    for (const auto& key : manager.keys)
      xdotool({"key", key});
  }

  const std::string practice = session.practice;
  std::map<std::string, std::pair<int, int>> found;
  {
    AtspiElementTree scan({}, session.busAddress);
    session.watches.waitUntil(
        [&] {
          found = testing::items(scan, window, {practice + "/Sample.txt", practice + "/Clients"},
                                 scan.clock() + 10, manager.pressOnName);
          return found.size() == 2;
        },
        60);
  }
  if (found.size() != 2) {
    whyNot = std::string(manager.program) + "'s items were not found through the accessibility bus";
    return std::nullopt;
  }
  const auto sample = found.at(practice + "/Sample.txt");
  const auto clients = found.at(practice + "/Clients");
  const std::pair<int, int> outside{window.x + window.width + 40 < 1280 ? 1270 : 10,
                                    window.y + window.height + 40 < 1024 ? 1014 : 40};

  // The bench's own tree, fresh as the program's is at its first pause on a window.
  AtspiElementTree tree({}, session.busAddress);
  Witness& witness = session.witness;
  XDesktop& desktop = session.desktop;
  Figures figures;
  std::ostringstream log;
  for (int attempt = 0; attempt < roads; ++attempt) {
    if (!moveTo(sample) || !xdotool({"mousedown", "1"})) {
      whyNot = "xdotool cannot drag";
      return std::nullopt;
    }
    // Absolute moves warp the pointer, which makes no raw event: the last moves, the last of
    // which starts the pause, are relative, as a mouse's are, each longer than the pause's
    // radius and a few milliseconds apart, so that no pause comes before.
    const std::pair<int, int> near{clients.first - approach * approachSteps, clients.second};
    for (int step = 1; step <= 24; ++step) {
      if (!moveTo({sample.first + (near.first - sample.first) * step / 24,
                   sample.second + (near.second - sample.second) * step / 24})) {
        whyNot = "xdotool cannot move the pointer";
        return std::nullopt;
      }
    }
    for (int step = 0; step < approachSteps; ++step) {
      witness.nudge(approach, 0);
      witness.pump(0.004);
    }
    const double deadline = now() + 5;
    while (witness.shown.empty() && now() < deadline)
      witness.pump(0.05);
    if (witness.shown.empty()) {
      ++figures.missed;
      log << " none";
    } else if (witness.shown.begin()->second.created < witness.lastMotion) {
      // A pause on the way, where the machine held the tools up.
      ++figures.early;
      log << " early";
    } else {
      const Witness::Card card = witness.shown.begin()->second;
      const double pause = witness.lastMotion + FinderProbe::fastPause;
      (attempt == 0 ? figures.first.emplace() : figures.total.emplace_back()) = card.mapped - pause;
      log << ' ' << static_cast<int>((card.mapped - pause) * 1000);
      if (attempt > 0) figures.created.push_back(card.created - pause);
    }
    // The probe's lookup, while the drag is held over the folder.
    const Point at = desktop.pointer();
    const auto front = desktop.frontmost();
    const auto screens = desktop.screens();
    if (front && !screens.empty()) {
      resetCalls();
      const double looked = now();
      const auto answer = FinderHit::resolve(tree, session.fs, front->pid,
                                             accessibilityPoint(at, screens.front().frame));
      const double took = now() - looked;
      long made = 0;
      {
        const std::lock_guard lock(calls.mutex);
        made = calls.total;
        if (attempt > 0)
          for (const auto& [method, tally] : calls.byMethod) {
            figures.byMethod[method].first += tally.first;
            figures.byMethod[method].second += tally.second;
          }
      }
      if (attempt == 0) {
        figures.coldLookup = took;
        figures.coldCalls = made;
      } else {
        figures.lookups.push_back(took);
        figures.callsPerLookup.push_back(static_cast<double>(made));
      }
      if (!answer.folder) log << "(" << answer.message << ")";
      if (answer.folder && attempt > 0) {
        const double listed = now();
        try {
          Listing::read(session.fs, *answer.folder);
          figures.listings.push_back(now() - listed);
        } catch (const std::exception&) {
        }
      }
    }
    // Let go outside every window: the drag is refused, and the cards close.
    moveTo(outside);
    xdotool({"mouseup", "1"});
    const double closing = now() + 5;
    while (!witness.shown.empty() && now() < closing)
      witness.pump(0.05);
  }
  // The same lookup with no drag under way, which tells a view that reads otherwise in a drag.
  if (moveTo(clients)) {
    const auto front = desktop.frontmost();
    const auto screens = desktop.screens();
    if (front && !screens.empty()) {
      const auto answer =
          FinderHit::resolve(tree, session.fs, front->pid,
                             accessibilityPoint(desktop.pointer(), screens.front().frame));
      log << "; with no drag: " << answer.message;
    }
  }
  figures.log = log.str();
  return figures;
}

void report(const Manager& manager, const Figures& figures) {
  std::cout << "x_road_bench: " << manager.program << " (" << manager.view << "), " << roads
            << " roads";
  if (figures.missed) std::cout << " (" << figures.missed << " opened no card)";
  if (figures.early)
    std::cout << " (" << figures.early << " opened at a pause on the way, left out)";
  std::cout << "\n  pause end to the first card mapped, median: " << ms(median(figures.total));
  if (figures.first) std::cout << " (the first road: " << ms(*figures.first) << ")";
  std::cout << "\n    pause end to the card's window created: " << ms(median(figures.created))
            << "\n  the hit lookup (FinderHit::resolve over AT-SPI), median: "
            << ms(median(figures.lookups)) << ", " << median(figures.callsPerLookup)
            << " bus calls";
  if (figures.coldLookup)
    std::cout << " (a fresh tree's first: " << ms(*figures.coldLookup) << ", " << figures.coldCalls
              << " calls)";
  std::cout << "\n    the calls of the lookups after the first, per lookup:";
  const double lookups = std::max<double>(1, static_cast<double>(figures.lookups.size()));
  std::vector<std::pair<std::string, std::pair<long, double>>> methods(figures.byMethod.begin(),
                                                                       figures.byMethod.end());
  std::sort(methods.begin(), methods.end(),
            [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
  for (const auto& [method, tally] : methods) {
    char line[160];
    std::snprintf(line, sizeof line, "\n      %-40s %5.1f calls %7.2f ms", method.c_str(),
                  static_cast<double>(tally.first) / lookups, tally.second / lookups * 1000);
    std::cout << line;
  }
  std::cout << "\n  the listing of the folder: " << ms(median(figures.listings))
            << "\n  each road, ms beyond the pause:" << figures.log << std::endl;
}

int road() {
  std::string whyNot;
  const auto session = testing::XSession::start(whyNot);
  if (!session) return skip(whyNot);

  testing::TemporaryFolder folder;
  for (const char* name : {"home", "config/tallowmere", "data", "cache", "runtime"})
    testing::makeFolders(folder / name);
  ::chmod((folder / "runtime").c_str(), 0700);
  std::vector<std::string> environment{"HOME=" + folder / "home",
                                       "XDG_CONFIG_HOME=" + folder / "config",
                                       "XDG_DATA_HOME=" + folder / "data",
                                       "XDG_CACHE_HOME=" + folder / "cache",
                                       "XDG_RUNTIME_DIR=" + folder / "runtime",
                                       "GSETTINGS_BACKEND=memory"};
  testing::PrivateBus bus(folder.path(), testing::PrivateBus::Services::activated, environment);
  if (bus.address().empty()) return skip("dbus-daemon cannot start here");
  environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
  Watches watches;
  AccessibilitySwitch accessibility(bus.address(), watches.hook());
  accessibility.enable();
  if (!watches.waitUntil([&] { return accessibility.enabled(); }, 5))
    return skip("the accessibility bus cannot start here (at-spi2-core is not installed)");
  // Qt asks the registry to take its application once, at its start: the registry answers
  // first, as in a session that started it long before.
  const std::string reply =
      output({"gdbus", "call", "--address", bus.address(), "--dest", "org.a11y.Bus",
              "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"});
  const auto from = reply.find("('"), to = reply.rfind("',)");
  if (from == std::string::npos || to == std::string::npos || to <= from)
    return skip("the accessibility bus has no address");
  const std::string accessibilityBus = reply.substr(from + 2, to - from - 2);
  watches.waitUntil(
      [&] {
        return run({"gdbus", "call", "--address", accessibilityBus, "--dest",
                    "org.a11y.atspi.Registry", "--object-path", "/org/a11y/atspi/accessible/root",
                    "--method", "org.a11y.atspi.Accessible.GetChildren"});
      },
      10);

  const std::string practice = folder / "practice";
  for (const char* name : {"Clients/Juniper Studio/2026/Invoices", "Clients/Archive",
                           "Clients/Northwind", "Sample Folder"})
    testing::makeFolders(practice + "/" + name);
  testing::writeFile(practice + "/Sample.txt", "Disposable drag test");

  std::ofstream(folder / "config/tallowmere/settings") << "setupComplete=true\n";
  std::vector<std::string> programEnvironment = environment;
  programEnvironment.push_back("QT_QPA_PLATFORM=xcb");
  const auto program = Child::spawn({TALLOWMERE_PROGRAM}, programEnvironment);
  if (!program) return skip("the program cannot start");
  if (!watches.waitUntil(
          [&] { return testing::dockedIcon("tallowmere").has_value() || program->ended(); }, 15) ||
      program->ended())
    return skip("the program's icon never docked in the tray");

  XDesktop desktop(watches.hook(), "", bus.address());
  PosixFileSystem fs;
  Witness witness;
  atspi::observeCalls(countCall);
  Session roadSession{environment, bus.address(), practice, watches, witness, desktop, fs};
  std::cout << "x_road_bench: a pause of " << ms(FinderProbe::fastPause)
            << " over a folder; figures beyond its end\n";
  std::string only;
  if (const char* chosen = std::getenv("X_ROAD_MANAGERS")) only = chosen;
  for (const auto& manager : managers) {
    if (!only.empty() && only.find(manager.program) == std::string::npos) continue;
    std::string why;
    const auto figures = roadsOver(roadSession, manager, why);
    if (!figures) {
      std::cout << "x_road_bench: " << manager.program << " (" << manager.view
                << "): skipped: " << why << '\n';
      continue;
    }
    report(manager, *figures);
  }
  atspi::observeCalls(nullptr);

  // A pointer that wanders with no button held, as a hand does all day; then nothing at all.
  if (!moveTo({300, 300})) return skip("xdotool cannot move the pointer");
  // Relative moves, as a mouse makes them 125 times a second.
  std::vector<std::string> wander{"xdotool"};
  const int moves = static_cast<int>(movingSeconds / 0.008);
  for (int i = 0; i < moves; ++i) {
    const bool out = i % 200 < 100;
    wander.insert(wander.end(), {"mousemove_relative", "--", out ? "3" : "-3", out ? "1" : "-1",
                                 "sleep", "0.008"});
  }
  const Cost moving = costWhile(program->pid(), [&] { run(wander); });
  const Cost idle =
      costWhile(program->pid(), [] { ::usleep(static_cast<useconds_t>(idleSeconds * 1e6)); });
  char line[600];
  std::snprintf(line, sizeof line,
                "x_road_bench: the program's processor time per minute, measured over %.0f s "
                "and %.0f s: the whole process to the kernel's 10 ms ticks, its main thread to "
                "the nanosecond\n"
                "  the pointer moving with no button held: %.3f s, the main thread %.4f s "
                "(woken %.0f times a second)\n"
                "  idle: %.3f s (%.2f%% of a processor), the main thread %.4f s (woken %.1f "
                "times a second)\n",
                movingSeconds, idleSeconds, moving.perMinute, moving.mainPerMinute,
                moving.wakesPerSecond, idle.perMinute, idle.perMinute / 60 * 100,
                idle.mainPerMinute, idle.wakesPerSecond);
  std::cout << line;
  return 0;
}

} // namespace
} // namespace tallowmere::bench

int main() {
  try {
    return tallowmere::bench::road();
  } catch (const std::exception& error) {
    std::cerr << "x_road_bench: " << error.what() << '\n';
    return 1;
  }
}
