#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// A reply of xcb, freed with free() as xcb asks.
struct XcbFree {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// One connection to the X server with the first screen's root and interned atoms. Main thread
// only.
class XConnection {
public:
  // Connects to the display, or to $DISPLAY when it is empty; throws std::system_error when
  // the server cannot be reached.
  explicit XConnection(const std::string& display);
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  ~XConnection();

  xcb_connection_t* get() const { return connection_; }
  xcb_window_t root() const { return root_; }
  int fd() const { return xcb_get_file_descriptor(connection_); }

  // The atom of this name, interned once; XCB_ATOM_NONE when the server does not answer.
  xcb_atom_t atom(const std::string& name);
  // The atom's name, asked once (the server never renames an atom); empty when the server does
  // not answer.
  std::string name(xcb_atom_t atom);
  // The values of a property of 32-bit items; empty when absent or of another type.
  std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  // The bytes of a property of 8-bit items; none when absent.
  std::optional<std::string> bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  // The process that made the window's client connection, as the server knows it (X-Resource);
  // none when the server cannot tell.
  std::optional<std::int32_t> clientPid(xcb_window_t window);

private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  std::map<std::string, xcb_atom_t> atoms_;
  std::map<xcb_atom_t, std::string> names_;
};

} // namespace tallowmere
