#include "platform/linux/x11/x_desktop.h"

#include "platform/linux/x11/x_button_monitor.h"
#include "platform/linux/x11/x_monitors.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>

namespace tallowmere {
namespace {

// The probe asks on the main thread at every tick of a pause: the first ask waits a little for
// the answer, later ones only look whether it came. A source on a loaded machine may answer
// after several ticks (GTK 4 took over 100 ms under a parallel build); one that has not
// answered within the longer time is not asked again until the button is released.
constexpr int conversionWaitMs = 100;
constexpr auto conversionTimeout = std::chrono::milliseconds(2000);

bool offersFiles(const std::vector<std::string>& types) {
  return std::any_of(types.begin(), types.end(), [](const std::string& type) {
    return type == "text/uri-list" || type == "x-special/gnome-copied-files";
  });
}

} // namespace

XDesktop::XDesktop(DescriptorWatch watch, const std::string& display,
                   const std::string& accessibilityBus, double scale)
    : watch_(std::move(watch)), display_(display), x_(display),
      accessibility_(accessibilityBus, watch_), scale_(scale) {
  // Who takes the XDND selection and when: a source that answers only questions asked at that
  // time (Qt's) can then be asked.
  xcb_connection_t* c = x_.get();
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (!xfixes || !xfixes->present) return;
  const XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
      c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
  if (!version) return;
  xcb_xfixes_select_selection_input(c, requestor(), x_.atom("XdndSelection"),
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  xcb_flush(c);
  xfixesEvent_ = xfixes->first_event;
}

XDesktop::~XDesktop() {
  if (requestor_ != XCB_WINDOW_NONE) {
    xcb_destroy_window(x_.get(), requestor_);
    xcb_flush(x_.get());
  }
}

XDesktop::Pointer XDesktop::query() {
  return answer(xcb_query_pointer(x_.get(), x_.root()));
}

XDesktop::Pointer XDesktop::answer(xcb_query_pointer_cookie_t asked) {
  const XcbReply<xcb_query_pointer_reply_t> reply(
      xcb_query_pointer_reply(x_.get(), asked, nullptr));
  if (!reply) return {};
  // The next drag may come from the same window.
  if ((reply->mask & XCB_BUTTON_MASK_1) == 0) forgetDrag();
  return {reply->root_x, reply->root_y, reply->mask};
}

// Only the place needs the monitors: the button checks of every tick ask the server once. The
// pointer is asked before the monitors, so that both answers come in one round trip.
Point XDesktop::pointer() {
  const xcb_query_pointer_cookie_t asked = xcb_query_pointer(x_.get(), x_.root());
  const XSpace into = space(x_, scale_);
  const Pointer at = answer(asked);
  return into.toProgram(at.x, at.y);
}

std::uint32_t XDesktop::pressedButtons() {
  const std::uint16_t mask = query().mask;
  // The order of the program's bits: left, right, then middle.
  std::uint32_t buttons = 0;
  if (mask & XCB_BUTTON_MASK_1) buttons |= leftButton;
  if (mask & XCB_BUTTON_MASK_3) buttons |= 1u << 1;
  if (mask & XCB_BUTTON_MASK_2) buttons |= 1u << 2;
  return buttons;
}

std::vector<Screen> XDesktop::screens() {
  const auto all = monitors(x_);
  if (all.empty()) return {};
  const XSpace into{all.front(), scale_ > 0 ? scale_ : 1};
  const auto areas = x_.cardinals(x_.root(), x_.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
  const auto current = x_.cardinals(x_.root(), x_.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
  const std::size_t desktop = current.empty() ? 0 : current.front();
  std::optional<Rect> work;
  if (areas.size() >= 4 * (desktop + 1)) {
    const auto* area = &areas[4 * desktop];
    if (area[2] > 0 && area[3] > 0)
      work = into.toProgram({static_cast<int>(area[0]), static_cast<int>(area[1]),
                             static_cast<int>(area[2]), static_cast<int>(area[3])});
  }

  std::vector<Screen> screens;
  for (const XMonitor& monitor : all) {
    const Rect frame = into.toProgram(monitor);
    // One work area spans all monitors; each keeps its part of it.
    Rect visible = frame;
    if (work) {
      const double left = std::max(frame.minX(), work->minX());
      const double bottom = std::max(frame.minY(), work->minY());
      const double right = std::min(frame.maxX(), work->maxX());
      const double top = std::min(frame.maxY(), work->maxY());
      if (right > left && top > bottom) visible = {{left, bottom}, {right - left, top - bottom}};
    }
    screens.push_back({frame, visible});
  }
  return screens;
}

std::optional<Application> XDesktop::frontmost() {
  const auto active = x_.cardinals(x_.root(), x_.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  if (active.empty() || active.front() == XCB_WINDOW_NONE) return std::nullopt;
  const xcb_window_t window = active.front();
  Application application;
  if (const auto names = x_.bytes(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
    // "instance\0class\0"
    const std::size_t end = names->find('\0');
    if (end != std::string::npos) {
      const std::string rest = names->substr(end + 1);
      application.identifier = rest.substr(0, rest.find('\0'));
    }
  }
  // The server's answer cannot be forged by the client; the property can.
  if (const auto pid = x_.clientPid(window)) {
    application.pid = *pid;
  } else {
    const auto claimed = x_.cardinals(window, x_.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (claimed.empty() || claimed.front() == 0) return std::nullopt;
    application.pid = static_cast<std::int32_t>(claimed.front());
  }
  return application;
}

std::unique_ptr<EventMonitor> XDesktop::monitor(std::function<void(MouseEvent)> handler) {
  auto installed = XButtonMonitor::install(display_, watch_, std::move(handler));
  if (installed)
    installed->pressedAt = [pressed = pressedAt_](xcb_timestamp_t time) { *pressed = time; };
  return installed;
}

std::vector<std::string> XDesktop::dragTypes() {
  if ((query().mask & XCB_BUTTON_MASK_1) == 0) return {};
  const xcb_atom_t selection = x_.atom("XdndSelection");
  const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      x_.get(), xcb_get_selection_owner(x_.get(), selection), nullptr));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return {};
  // Our own main thread would have to answer the conversion it waits for.
  if (x_.clientPid(owner->owner) == static_cast<std::int32_t>(::getpid())) return {};

  std::vector<xcb_atom_t> atoms =
      x_.cardinals(owner->owner, x_.atom("XdndTypeList"), XCB_ATOM_ATOM);
  bool unnamed = false;
  if (atoms.empty()) {
    // A new drag may have begun since the last call, with the button never seen up between.
    takeEvents();
    atoms = askedTypes(owner->owner);
    unnamed = atoms.empty() && unnamedDrag(owner->owner);
  }

  std::vector<std::string> types;
  for (const xcb_atom_t atom : atoms) {
    std::string name = x_.name(atom);
    if (!name.empty()) types.push_back(std::move(name));
  }
  if (offersFiles(types)) types.emplace_back(DragType::fileURL);
  if (unnamed) types.emplace_back(DragType::unnamed);
  return types;
}

// The window that asks for the selection and hears of its owners; made once.
xcb_window_t XDesktop::requestor() {
  if (requestor_ == XCB_WINDOW_NONE) {
    requestor_ = xcb_generate_id(x_.get());
    xcb_create_window(x_.get(), XCB_COPY_FROM_PARENT, requestor_, x_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  return requestor_;
}

void XDesktop::forgetDrag() {
  silent_ = XCB_WINDOW_NONE;
  asked_.reset();
  notified_.reset();
  named_.reset();
}

// The TARGETS of an owner without XdndTypeList, asked once a drag.
std::vector<xcb_atom_t> XDesktop::askedTypes(xcb_window_t owner) {
  if (named_ && named_->owner == owner) return named_->types;
  if (owner == silent_) return {};
  const Converted answer = convert(owner, x_.atom("TARGETS"));
  if (answer.state == Conversion::waiting) return {};
  if (answer.state == Conversion::answered && answer.property->type == XCB_ATOM_ATOM &&
      answer.property->format == 32) {
    const auto* values =
        static_cast<const xcb_atom_t*>(xcb_get_property_value(answer.property.get()));
    named_ =
        Named{owner, {values, values + xcb_get_property_value_length(answer.property.get()) / 4}};
    return named_->types;
  }
  silent_ = owner;
  return {};
}

// A source that names its types to its target alone, and gives them to no one else (Qt's, of
// three types or fewer, answers only the time of its last XdndPosition to that target), still
// took the selection during this press: XFixes tells when. An owner left from an earlier drag
// took it before.
bool XDesktop::unnamedDrag(xcb_window_t owner) const {
  if (owner != taker_ || takenAt_ == XCB_CURRENT_TIME || !*pressedAt_) return false;
  return static_cast<std::int32_t>(takenAt_ - **pressedAt_) >= 0;
}

void XDesktop::takeEvents() {
  xcb_connection_t* c = x_.get();
  while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
    const auto type = event->response_type & 0x7f;
    if (xfixesEvent_ != 0 && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
      const auto* told = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
      // Another drag: what this one said is no longer true.
      forgetDrag();
      taker_ = told->owner;
      takenAt_ = told->owner == XCB_WINDOW_NONE ? XCB_CURRENT_TIME : told->selection_timestamp;
    } else if (type == XCB_SELECTION_NOTIFY && asked_) {
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
      // Qt refuses with the target none.
      if (notify->requestor == requestor_ && notify->selection == x_.atom("XdndSelection") &&
          (notify->target == asked_->target || notify->target == XCB_ATOM_NONE))
        notified_ = std::move(event);
    }
  }
}

// The XDND selection of this owner converted to the target, read and deleted. One question is
// asked at a time; a later call with the same question only looks whether its
// answer came, and one not answered within the longer time makes the owner silent.
XDesktop::Converted XDesktop::convert(xcb_window_t owner, xcb_atom_t target) {
  xcb_connection_t* c = x_.get();
  const xcb_window_t window = requestor();
  const xcb_atom_t property = x_.atom("TALLOWMERE_DRAG_TYPES");
  const auto now = std::chrono::steady_clock::now();
  auto wait = std::chrono::milliseconds(0);
  if (!asked_ || asked_->owner != owner || asked_->target != target) {
    // Notifications left over from a question given up.
    takeEvents();
    notified_.reset();
    xcb_convert_selection(c, window, x_.atom("XdndSelection"), target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    asked_ = Question{owner, target, now};
    wait = std::chrono::milliseconds(conversionWaitMs);
  }

  const auto deadline = now + wait;
  for (;;) {
    takeEvents();
    if (const XcbReply<xcb_generic_event_t> event = std::move(notified_)) {
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
      asked_.reset();
      if (notify->property == XCB_ATOM_NONE) return {Conversion::refused, nullptr};
      XcbReply<xcb_get_property_reply_t> read(xcb_get_property_reply(
          c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
          nullptr));
      // A longer answer is not deleted by the read.
      if (read && read->bytes_after > 0) xcb_delete_property(c, window, property);
      if (!read) return {Conversion::refused, nullptr};
      return {Conversion::answered, std::move(read)};
    }
    // The selection changed hands meanwhile: the next call asks the new owner.
    if (!asked_) return {};
    if (xcb_connection_has_error(c) ||
        std::chrono::steady_clock::now() - asked_->time > conversionTimeout) {
      silent_ = owner;
      asked_.reset();
      return {Conversion::refused, nullptr};
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return {};
    pollfd ready{x_.fd(), POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(left));
  }
}

} // namespace tallowmere
