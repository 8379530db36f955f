#pragma once

#include "platform/desktop.h"
#include "platform/linux/descriptor_watch.h"
#include "platform/linux/x11/x_connection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tallowmere {

// The left button of every pointer, as the core pointer mapping makes it (the right one of a
// left-handed mapping), from the XInput 2.2 raw events of the root window on a connection of
// its own. Raw events reach the root even while another client holds a pointer
// grab, as the file manager does during a drag. Raw motion is selected only while the button is
// held, so that a pointer that merely moves costs nothing.
class XButtonMonitor final : public EventMonitor {
public:
  // Null when the server cannot be reached or lacks XInput 2.2.
  static std::unique_ptr<XButtonMonitor> install(const std::string& display,
                                                 const DescriptorWatch& watch,
                                                 std::function<void(MouseEvent)> handler);
  ~XButtonMonitor() override;

  // Told the server time of each press of the left button, before the handler is.
  std::function<void(xcb_timestamp_t)> pressedAt;

  // The XInput event bits that the server has for this monitor on the root window, asked now;
  // reports what came meanwhile through the handler. 0 when the server does not answer.
  std::uint32_t selected();

private:
  XButtonMonitor(std::unique_ptr<XConnection> connection, std::uint8_t opcode,
                 std::function<void(MouseEvent)> handler);
  void drain();
  void hold(bool held);
  bool isLeft(std::uint32_t detail) const;

  std::unique_ptr<XConnection> connection_;
  std::uint8_t opcode_;
  std::function<void(MouseEvent)> handler_;
  std::shared_ptr<void> watch_;
  // Whether this object still exists after a handler call, which may destroy it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool held_ = false;
  std::vector<std::uint8_t> mapping_;
};

} // namespace tallowmere
