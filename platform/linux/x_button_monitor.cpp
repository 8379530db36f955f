#include "platform/linux/x_button_monitor.h"

#include <xcb/xinput.h>

#include <system_error>

namespace tallowmere {
namespace {

// Raw events carry the device's own button numbers; 1 is the left button of a right-handed
// mapping.
constexpr std::uint32_t leftDetail = 1;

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

  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
             XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
  const XcbReply<xcb_generic_error_t> refused(xcb_request_check(
      c, xcb_input_xi_select_events_checked(c, connection->root(), 1, &mask.head)));
  if (refused) return nullptr;

  std::unique_ptr<XButtonMonitor> monitor(
      new XButtonMonitor(std::move(connection), extension->major_opcode, std::move(handler)));
  XButtonMonitor* self = monitor.get();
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
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) continue;
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
    if (generic->extension != opcode_) continue;
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get());
    switch (generic->event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
      if (raw->detail != leftDetail) break;
      held_ = true;
      handler_(MouseEvent::leftDown);
      break;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
      if (raw->detail != leftDetail) break;
      held_ = false;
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

} // namespace tallowmere
