// A drag source reduced to what a watcher of the drag sees: it owns the XDND selection and
// names its types in XdndTypeList ("list"), only in answer to TARGETS ("targets"), in that
// answer a while later as a busy program does ("late"), or not at all ("silent"); or, as Qt's
// drag of three types or fewer does, it takes the selection at a real time and refuses every
// question, with the target none ("mute"). Arguments:
// the mode, a file to create once it owns the selection, then the types. Runs until it is
// killed.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return value;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::vector<xcb_atom_t> types;
  for (int i = 3; i < argc; ++i)
    types.push_back(atom(c, argv[i]));
  const xcb_atom_t selection = atom(c, "XdndSelection");
  const xcb_atom_t targets = atom(c, "TARGETS");

  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  if (mode == "list")
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "XdndTypeList"), XCB_ATOM_ATOM,
                        32, static_cast<std::uint32_t>(types.size()), types.data());
  // A real time, told by the server in the notification of a change of our own property.
  xcb_timestamp_t taken = XCB_CURRENT_TIME;
  if (mode == "mute") {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1,
                        "t");
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
      const bool told = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      if (told) taken = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
      std::free(event);
      if (told) break;
    }
  }
  xcb_set_selection_owner(c, window, selection, taken);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool owns = owner && owner->owner == window;
  std::free(owner);
  if (!owns) return 1;
  if (FILE* ready = std::fopen(argv[2], "w")) std::fclose(ready);

  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST && mode != "silent") {
      const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
      // Longer than the watcher waits at its first question.
      if (mode == "late") std::this_thread::sleep_for(std::chrono::milliseconds(400));
      xcb_selection_notify_event_t notify{};
      notify.response_type = XCB_SELECTION_NOTIFY;
      notify.time = request->time;
      notify.requestor = request->requestor;
      notify.selection = request->selection;
      // Qt refuses with the target none.
      notify.target = mode == "mute" ? xcb_atom_t{XCB_ATOM_NONE} : request->target;
      notify.property = XCB_ATOM_NONE;
      if (request->target == targets && (mode == "targets" || mode == "late")) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                            XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(types.size()),
                            types.data());
        notify.property = request->property;
      }
      xcb_send_event(c, 0, request->requestor, 0, reinterpret_cast<const char*>(&notify));
      xcb_flush(c);
    }
    std::free(event);
  }
  xcb_disconnect(c);
  return 0;
}
