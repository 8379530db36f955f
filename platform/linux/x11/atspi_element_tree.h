#pragma once

#include "platform/element_tree.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// Other applications' elements on the accessibility bus (AT-SPI), for the file managers of an
// X11 session. The element at a point is found as the toolkits allow: the X window under the
// point (a drag's icon window skipped), that process's frame on the bus, then the accessible
// at the point, with window coordinates for GTK 4 and a scan of the children's extents where
// a toolkit's chain stops. File items carry their location as Attribute::url (the folder shown
// in their pane joined with their name) and their window carries that folder as
// Attribute::document: from the file manager's org.freedesktop.FileManager1
// "OpenWindowsWithLocations" for the window's object path, else from the pane's location
// entry; a desktop window's is the desktop folder.
// Every request is one or more bus calls, each bounded by the element's time-out and by what
// its deadline leaves; none is made once the deadline has passed. Safe on any thread.
class AtspiElementTree final : public ElementTree {
public:
  // Errors of the element-at-point request: the bus cannot be reached, or does not answer.
  static constexpr std::int32_t cannotComplete = -25204;

  // On the X display (or $DISPLAY when empty) and the session bus at this address (or the
  // session's own when empty), with `scale` pixels to the accessibility coordinates' point, the
  // desktop folder, which the icons of a desktop window stand in, and the home folder that a
  // location entry's "~" names (both asked on any thread; without one, none); nothing is
  // connected until the first request.
  explicit AtspiElementTree(std::string display = {}, std::string sessionBus = {}, double scale = 1,
                            std::function<std::optional<std::string>()> desktopFolder = {},
                            std::function<std::optional<std::string>()> homeFolder = {});
  ~AtspiElementTree() override;

  Element systemWide() override;
  ElementAtPoint elementAt(const Element& systemWide, float x, float y) override;
  std::optional<std::int32_t> pid(const Element& element) override;
  std::optional<AttributeValue> attribute(const Element& element, Attribute name) override;
  void setTimeout(const Element& element, double seconds) override;
  // The steady clock's seconds.
  double clock() override;
  void setDeadline(const Element& element, double deadline) override;
  // The X client windows of those classes, each matched to its process's frame on the bus by
  // its title (a process's only window to its only frame), each frame's folder found as an
  // item's window's is; a request of the hit resolution in hand is waited for only until the
  // deadline.
  std::vector<Url> foldersInWindows(const std::vector<std::string>& applications,
                                    double deadline) override;

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace tallowmere
