#include "platform/linux/x11/atspi_element_tree.h"

#include "platform/linux/atspi_roles.h"
#include "platform/linux/x11/atspi_calls.h"
#include "platform/linux/x11/atspi_hit_descent.h"
#include "platform/linux/x11/bus_connection.h"
#include "platform/linux/x11/file_view_locations.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_monitors.h"
#include "platform/linux/x11/x_window_picking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <system_error>

namespace tallowmere {
namespace {

using atspi::Call;
using atspi::Clock;
using atspi::Ref;

class AtspiElement final : public ElementObject {
public:
  AtspiElement(Ref object, std::shared_ptr<const atspi::Window> in)
      : ref(std::move(object)), window(std::move(in)) {}
  const Ref ref;
  const std::shared_ptr<const atspi::Window> window; // null for the system-wide element
  mutable std::atomic<int> timeoutMs{atspi::defaultTimeoutMs};
  // On the tree's clock; the elements found through this one inherit it.
  mutable std::atomic<double> deadline{HUGE_VAL};
};

double seconds(Clock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

const AtspiElement* cast(const Element& element) {
  return dynamic_cast<const AtspiElement*>(element.get());
}

// A request's bounds, as the element asks; the accessibility bus not yet reached.
Call bounds(const AtspiElement& element) {
  return Call{nullptr, atspi::until(element.deadline), element.timeoutMs};
}

} // namespace

struct AtspiElementTree::State {
  State(std::string displayName, std::string sessionAddress, double pointScale,
        std::function<std::optional<std::string>()> desktopFolder,
        std::function<std::optional<std::string>()> homeFolder)
      : display(std::move(displayName)), scale(pointScale), session(std::move(sessionAddress)),
        locations(session, std::move(desktopFolder), std::move(homeFolder)) {}

  const std::string display;
  const double scale;
  std::timed_mutex mutex; // everything below, and every request
  BusConnection session;
  std::unique_ptr<BusConnection> accessibility;
  std::unique_ptr<XConnection> x;
  atspi::BusPids pids;
  atspi::FileViewLocations locations;
  atspi::Learnt learnt;                      // of the windows the hit descent went through
  unsigned addresses = 0;                    // accessibility buses looked up
  std::pair<unsigned, unsigned> known{0, 0}; // the bus that the pids and locations are of

  XConnection* xServer() {
    if (x) return x.get();
    try {
      x = std::make_unique<XConnection>(display);
    } catch (const std::system_error&) {
      return nullptr;
    }
    return x.get();
  }

  // A new bus, or the same one started again, hands out the same unique names to other
  // processes.
  void forgetOtherBuses() {
    const auto current = std::pair{addresses, accessibility ? accessibility->made() : 0u};
    if (current == known) return;
    known = current;
    pids.clear();
    locations.forget();
    learnt.clear();
  }

  // The accessibility bus, whose address the session's launcher gives, else the root window.
  GDBusConnection* accessibilityBus(const Call& c) {
    GDBusConnection* bus = accessibility ? accessibility->get() : nullptr;
    if (bus != nullptr) {
      forgetOtherBuses();
      return bus;
    }
    std::string address;
    if (GDBusConnection* s = session.get()) {
      if (const atspi::Variant reply = c.invoke(s, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                "GetAddress", nullptr, "(s)")) {
        const gchar* text = nullptr;
        g_variant_get(reply.get(), "(&s)", &text);
        address = text;
      }
    }
    if (address.empty()) {
      if (XConnection* server = xServer())
        address =
            server->bytes(server->root(), server->atom("AT_SPI_BUS"), XCB_ATOM_STRING).value_or("");
    }
    if (address.empty()) return nullptr;
    accessibility = std::make_unique<BusConnection>(address);
    ++addresses;
    bus = accessibility->get();
    forgetOtherBuses();
    return bus;
  }
};

AtspiElementTree::AtspiElementTree(std::string display, std::string sessionBus, double scale,
                                   std::function<std::optional<std::string>()> desktopFolder,
                                   std::function<std::optional<std::string>()> homeFolder)
    : state_(std::make_unique<State>(std::move(display), std::move(sessionBus), scale,
                                     std::move(desktopFolder), std::move(homeFolder))) {}

AtspiElementTree::~AtspiElementTree() = default;

Element AtspiElementTree::systemWide() {
  return std::make_shared<AtspiElement>(Ref{atspi::registry, atspi::rootPath}, nullptr);
}

ElementAtPoint AtspiElementTree::elementAt(const Element& systemWide, float x, float y) {
  const AtspiElement* whole = cast(systemWide);
  if (whole == nullptr || whole->window || !std::isfinite(x) || !std::isfinite(y))
    return {cannotComplete, nullptr};
  const std::lock_guard lock(state_->mutex);
  Call c = bounds(*whole);
  XConnection* server = state_->xServer();
  if (server == nullptr) return {cannotComplete, nullptr};
  const auto [rx, ry] =
      space(*server, state_->scale)
          .fromAccessibility({std::clamp(x, -1e6f, 1e6f), std::clamp(y, -1e6f, 1e6f)});
  const int px = static_cast<int>(std::floor(rx));
  const int py = static_cast<int>(std::floor(ry));
  const auto window = windowAt(*server, px, py);
  if (!window) return {cannotComplete, nullptr};
  if (window->client == XCB_WINDOW_NONE || window->pid == 0) return {};
  c.bus = state_->accessibilityBus(c);
  if (c.bus == nullptr) return {cannotComplete, nullptr};

  bool failed = false;
  const bool known = state_->learnt.applications.contains(window->pid);
  auto app = atspi::application(c, state_->pids, window->pid, failed, state_->learnt);
  if (failed) return {cannotComplete, nullptr};
  if (!app) return {};
  auto found = atspi::descend(c, *app, *window, px, py, state_->learnt);
  // The process's application learnt before may have left the bus since: asked again once.
  if (!found && known && !c.expired()) {
    app = atspi::application(c, state_->pids, window->pid, failed, state_->learnt);
    if (failed) return {cannotComplete, nullptr};
    if (!app) return {};
    found = atspi::descend(c, *app, *window, px, py, state_->learnt);
  }
  if (!found) return {};

  auto context = std::make_shared<atspi::Window>(atspi::Window{
      found->frame, found->hit, window->pid, window->objectPath, window->title, window->desktop});
  auto element = std::make_shared<AtspiElement>(std::move(found->hit), context);
  element->deadline = whole->deadline.load();
  return {ElementAtPoint::success, std::move(element)};
}

std::optional<std::int32_t> AtspiElementTree::pid(const Element& element) {
  const AtspiElement* e = cast(element);
  if (e == nullptr || !e->window) return std::nullopt;
  const std::lock_guard lock(state_->mutex);
  Call c = bounds(*e);
  c.bus = state_->accessibilityBus(c);
  if (c.bus == nullptr) return std::nullopt;
  return atspi::busPid(c, state_->pids, e->ref.bus);
}

std::optional<AttributeValue> AtspiElementTree::attribute(const Element& element, Attribute name) {
  const AtspiElement* e = cast(element);
  if (e == nullptr || !e->window) return std::nullopt;
  const std::lock_guard lock(state_->mutex);
  State& s = *state_;
  Call c = bounds(*e);
  c.bus = s.accessibilityBus(c);
  if (c.bus == nullptr) return std::nullopt;
  const auto make = [&](Ref ref) -> Element {
    auto made = std::make_shared<AtspiElement>(std::move(ref), e->window);
    made->deadline = e->deadline.load();
    return made;
  };

  switch (name) {
  case Attribute::role: {
    const auto role = atspi::atspiRole(c, e->ref);
    if (!role) return std::nullopt;
    return axRole(*role);
  }
  case Attribute::parent: {
    auto up = atspi::parent(c, e->ref);
    if (!up) return std::nullopt;
    return make(std::move(*up));
  }
  case Attribute::children: {
    std::vector<Element> list;
    for (auto& child : atspi::children(c, e->ref, atspi::scanLimit))
      list.push_back(make(std::move(child)));
    return list;
  }
  case Attribute::window:
    return make(e->window->frame);
  case Attribute::document: {
    if (e->ref != e->window->frame) return std::nullopt;
    auto folder = s.locations.paneFolder(c, e->window->hit, *e->window);
    if (!folder) return std::nullopt;
    return *folder;
  }
  case Attribute::url: {
    auto url = s.locations.itemURL(c, e->ref, *e->window);
    if (!url) return std::nullopt;
    return *url;
  }
  case Attribute::view: {
    auto view = s.locations.emptyView(c, e->ref);
    if (!view) return std::nullopt;
    return *view;
  }
  case Attribute::filename:
  case Attribute::value:
  case Attribute::title:
    return std::nullopt;
  }
  return std::nullopt;
}

double AtspiElementTree::clock() {
  return seconds(Clock::now());
}

void AtspiElementTree::setDeadline(const Element& element, double deadline) {
  if (const AtspiElement* e = cast(element)) e->deadline = deadline;
}

std::vector<Url> AtspiElementTree::foldersInWindows(const std::vector<std::string>& applications,
                                                    double deadline) {
  State& s = *state_;
  Call c{nullptr, atspi::until(deadline), atspi::defaultTimeoutMs};
  std::unique_lock lock(s.mutex, std::defer_lock);
  if (!lock.try_lock_until(c.deadline)) return {};
  XConnection* server = s.xServer();
  if (server == nullptr || c.expired()) return {};
  std::vector<XWindow> windows;
  std::map<std::int32_t, int> perProcess;
  for (auto& window : clientWindows(*server)) {
    if (window.desktop || window.pid == 0 ||
        std::find(applications.begin(), applications.end(), window.windowClass) ==
            applications.end())
      continue;
    ++perProcess[window.pid];
    windows.push_back(std::move(window));
  }
  if (windows.empty() || c.expired()) return {};
  c.bus = s.accessibilityBus(c);
  if (c.bus == nullptr) return {};

  // Each process's frames not yet matched to a window, with their names.
  std::map<std::int32_t, std::vector<std::pair<Ref, std::string>>> frames;
  std::vector<Url> folders;
  for (const auto& window : windows) {
    if (c.expired()) break;
    auto known = frames.find(window.pid);
    if (known == frames.end()) {
      std::vector<std::pair<Ref, std::string>> named;
      bool failed = false;
      if (const auto app = atspi::application(c, s.pids, window.pid, failed, s.learnt))
        for (auto& frame : atspi::children(c, *app, atspi::scanLimit)) {
          std::string title = atspi::name(c, frame);
          named.emplace_back(std::move(frame), std::move(title));
        }
      known = frames.emplace(window.pid, std::move(named)).first;
    }
    auto& left = known->second;
    auto frame = std::find_if(left.begin(), left.end(),
                              [&](const auto& each) { return each.second == window.title; });
    if (frame == left.end() && perProcess[window.pid] == 1 && left.size() == 1)
      frame = left.begin();
    if (frame == left.end()) continue;
    const atspi::Window context{frame->first,      frame->first, window.pid,
                                window.objectPath, window.title, false};
    left.erase(frame);
    const auto folder = s.locations.paneFolder(c, context.frame, context);
    if (!folder || !folder->isFileURL()) continue;
    const Url shown = Url::file(folder->path(), true);
    if (std::find(folders.begin(), folders.end(), shown) == folders.end()) folders.push_back(shown);
  }
  return folders;
}

void AtspiElementTree::setTimeout(const Element& element, double seconds) {
  const AtspiElement* e = cast(element);
  if (e == nullptr || !std::isfinite(seconds) || seconds <= 0) return;
  e->timeoutMs = static_cast<int>(std::ceil(std::min(seconds, 3600.0) * 1000));
}

} // namespace tallowmere
