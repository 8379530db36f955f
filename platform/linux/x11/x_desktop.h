#pragma once

#include "platform/desktop.h"
#include "platform/linux/descriptor_watch.h"
#include "platform/linux/x11/accessibility_switch.h"
#include "platform/linux/x11/x_connection.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tallowmere {

// The desktop of an X11 session: the pointer and the screens from the server, the frontmost
// application from the window manager (EWMH), the drag from the XDND selection, and the
// left-button monitor from XInput 2.2 raw events. Its screen space has its origin at the bottom
// left of the primary monitor (RandR), in points of `scale` pixels, as Qt's has. Drags that offer
// "text/uri-list" or "x-special/gnome-copied-files" also offer DragType::fileURL, the program's
// own name for a drag of files. Trust is the desktop's accessibility switch.
class XDesktop final : public Desktop {
public:
  // On the display, or $DISPLAY when it is empty, with trust read on the bus at
  // `accessibilityBus` (the session bus when it is empty), and `scale` pixels to the program's
  // point (the toolkit's device pixel ratio); throws std::system_error when the X server cannot
  // be reached or the loop cannot watch for the bus's answers.
  XDesktop(DescriptorWatch watch, const std::string& display = {},
           const std::string& accessibilityBus = {}, double scale = 1);
  ~XDesktop() override;

  Point pointer() override;
  std::uint32_t pressedButtons() override;
  // Each monitor, the primary one first, less the window manager's reserved areas
  // (_NET_WORKAREA) in its visible frame.
  std::vector<Screen> screens() override;
  // The active window's (_NET_ACTIVE_WINDOW) class (WM_CLASS, its second string) and the
  // process the server knows as its client, else its _NET_WM_PID; none without a pid.
  std::optional<Application> frontmost() override;
  std::unique_ptr<EventMonitor> monitor(std::function<void(MouseEvent)> handler) override;
  // The XdndSelection owner's XdndTypeList, else its TARGETS, while the left button is held;
  // empty when the program itself owns the selection. Answers that come late are read by a
  // later call, within a bounded time; one drag's answer is kept until the button is released
  // or the selection changes hands. A source that answers neither (Qt's, of three types or
  // fewer, names them only to its target) offers DragType::unnamed when it took the selection
  // (XFixes) during this press of the button, as the monitor saw it.
  std::vector<std::string> dragTypes() override;
  bool trusted() override { return accessibility_.enabled(); }
  bool trustKnown() override { return accessibility_.known(); }
  void watchTrust(std::function<void()> changed) override {
    accessibility_.onChange([changed = std::move(changed)](bool) {
      if (changed) changed();
    });
  }
  // Turns the desktop's accessibility switch on, as its own setting does.
  void promptTrust() override { accessibility_.enable(); }
  // The switch is the desktop's own: no one asks the user.
  bool trustPromptAsks() override { return false; }

private:
  // In root-window pixels.
  struct Pointer {
    int x = 0, y = 0;
    std::uint16_t mask = 0;
  };
  Pointer query();
  Pointer answer(xcb_query_pointer_cookie_t asked);
  // What became of a conversion of the XDND selection.
  enum class Conversion { waiting, refused, answered };
  struct Converted {
    Conversion state = Conversion::waiting;
    XcbReply<xcb_get_property_reply_t> property; // when answered
  };
  xcb_window_t requestor();
  Converted convert(xcb_window_t owner, xcb_atom_t target);
  std::vector<xcb_atom_t> askedTypes(xcb_window_t owner);
  bool unnamedDrag(xcb_window_t owner) const;
  // Takes the events that came: the selection's owners are noted, and so is the notification
  // of the question asked.
  void takeEvents();
  void forgetDrag();

  DescriptorWatch watch_;
  std::string display_;
  XConnection x_;
  AccessibilitySwitch accessibility_;
  xcb_window_t requestor_ = XCB_WINDOW_NONE;
  // The conversion asked for and not answered yet.
  struct Question {
    xcb_window_t owner;
    xcb_atom_t target;
    std::chrono::steady_clock::time_point time;
  };
  std::optional<Question> asked_;
  XcbReply<xcb_generic_event_t> notified_; // its answer, once come
  xcb_window_t silent_ = XCB_WINDOW_NONE;  // the owner that refused or did not answer, this drag
  // The types a converting owner named in this drag.
  struct Named {
    xcb_window_t owner;
    std::vector<xcb_atom_t> types;
  };
  std::optional<Named> named_;
  // The selection's owner and the time it took it, as XFixes last told; none without XFixes.
  std::uint8_t xfixesEvent_ = 0;
  xcb_window_t taker_ = XCB_WINDOW_NONE;
  xcb_timestamp_t takenAt_ = XCB_CURRENT_TIME;
  // The server time of the last press of the left button, as the monitors tell.
  std::shared_ptr<std::optional<xcb_timestamp_t>> pressedAt_ =
      std::make_shared<std::optional<xcb_timestamp_t>>();
  double scale_;
};

} // namespace tallowmere
