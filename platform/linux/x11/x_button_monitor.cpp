#include "platform/linux/x11/x_button_monitor.h"

#include <xcb/xinput.h>

#include <system_error>

namespace tallowmere {
namespace {

// The core button that stands for the left one, whichever hand the pointer mapping serves.
constexpr std::uint8_t primary = 1;

constexpr std::uint32_t buttons =
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

// The raw events of every master device on the root; the server's refusal when checked.
xcb_void_cookie_t select(xcb_connection_t* c, xcb_window_t root, std::uint32_t bits, bool checked) {
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
  return checked ? xcb_input_xi_select_events_checked(c, root, 1, &mask.head)
                 : xcb_input_xi_select_events(c, root, 1, &mask.head);
}

// The core pointer mapping: the logical button of each physical one.
std::vector<std::uint8_t> pointerMapping(xcb_connection_t* c) {
  const XcbReply<xcb_get_pointer_mapping_reply_t> reply(
      xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr));
  if (!reply) return {};
  const std::uint8_t* map = xcb_get_pointer_mapping_map(reply.get());
  return {map, map + xcb_get_pointer_mapping_map_length(reply.get())};
}

} // namespace

std::unique_ptr<XButtonMonitor> XButtonMonitor::install(const std::string& display,
                                                        const DescriptorWatch& watch,
                                                        std::function<void(MouseEvent)> handler) {
  std::unique_ptr<XConnection> connection;
  try {
    connection = std::make_unique<XConnection>(display);
  } catch (const std::system_error&) {
    return nullptr;
  }
  xcb_connection_t* c = connection->get();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
  if (extension == nullptr || !extension->present) return nullptr;
  const XcbReply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
  if (!version || version->major_version < 2 ||
      (version->major_version == 2 && version->minor_version < 2))
    return nullptr;

  const XcbReply<xcb_generic_error_t> refused(
      xcb_request_check(c, select(c, connection->root(), buttons, true)));
  if (refused) return nullptr;

  std::unique_ptr<XButtonMonitor> monitor(
      new XButtonMonitor(std::move(connection), extension->major_opcode, std::move(handler)));
  XButtonMonitor* self = monitor.get();
  monitor->mapping_ = pointerMapping(c);
  monitor->watch_ = watch(monitor->connection_->fd(), [self] { self->drain(); });
  if (!monitor->watch_) return nullptr;
  return monitor;
}

XButtonMonitor::XButtonMonitor(std::unique_ptr<XConnection> connection, std::uint8_t opcode,
                               std::function<void(MouseEvent)> handler)
    : connection_(std::move(connection)), opcode_(opcode), handler_(std::move(handler)) {}

XButtonMonitor::~XButtonMonitor() {
  *alive_ = false;
  watch_.reset();
}

void XButtonMonitor::drain() {
  const std::shared_ptr<bool> alive = alive_;
  while (*alive) {
    const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(connection_->get()));
    if (!event) {
      // A lost server leaves the descriptor readable for ever.
      if (xcb_connection_has_error(connection_->get())) watch_.reset();
      return;
    }
    const std::uint8_t type = event->response_type & 0x7f;
    // A left-handed user swaps the buttons in the core mapping (xmodmap, the desktop's
    // setting), which the server tells every client of.
    if (type == XCB_MAPPING_NOTIFY &&
        reinterpret_cast<const xcb_mapping_notify_event_t*>(event.get())->request ==
            XCB_MAPPING_POINTER)
      mapping_ = pointerMapping(connection_->get());
    if (type != XCB_GE_GENERIC) continue;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
    if (generic->extension != opcode_) continue;
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
    switch (generic->event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
      if (!isLeft(raw->detail)) break;
      hold(true);
      if (pressedAt) pressedAt(raw->time);
      handler_(MouseEvent::leftDown);
      break;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
      if (!isLeft(raw->detail)) break;
      hold(false);
      handler_(MouseEvent::leftUp);
      break;
    case XCB_INPUT_RAW_MOTION:
      if (held_) handler_(MouseEvent::leftDragged);
      break;
    default:
      break;
    }
  }
}

// Every move of the pointer wakes a client that selects raw motion, so it is selected only while
// the button is held. The first moves of a drag may come before the server has the new mask:
// the probe's own poll sees them.
void XButtonMonitor::hold(bool held) {
  if (held == held_) return;
  held_ = held;
  select(connection_->get(), connection_->root(),
         held ? buttons | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION : buttons, false);
  xcb_flush(connection_->get());
}

std::uint32_t XButtonMonitor::selected() {
  xcb_connection_t* c = connection_->get();
  std::uint32_t bits = 0;
  const XcbReply<xcb_input_xi_get_selected_events_reply_t> reply(
      xcb_input_xi_get_selected_events_reply(
          c, xcb_input_xi_get_selected_events(c, connection_->root()), nullptr));
  if (reply) {
    for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(reply.get()); masks.rem;
         xcb_input_event_mask_next(&masks)) {
      if (masks.data->deviceid != XCB_INPUT_DEVICE_ALL_MASTER || masks.data->mask_len < 1) continue;
      bits |= xcb_input_event_mask_mask(masks.data)[0];
    }
  }
  // Events read with the reply no longer make the descriptor readable.
  drain();
  return bits;
}

// Raw events carry the physical button, before the core mapping that the pointer query's mask
// has been through.
bool XButtonMonitor::isLeft(std::uint32_t detail) const {
  if (detail == 0) return false;
  if (detail > mapping_.size()) return detail == primary;
  return mapping_[detail - 1] == primary;
}

} // namespace tallowmere
