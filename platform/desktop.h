#pragma once

#include "platform/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

struct Screen {
  Rect frame;        // screen coordinates
  Rect visibleFrame; // the frame less the menu bar, panels and docks
  bool operator==(const Screen&) const = default;
};

struct Application {
  std::string identifier; // empty when the application has none
  std::int32_t pid = 0;
  bool operator==(const Application&) const = default;
};

// The left-button events that the global monitor reports.
enum class MouseEvent { leftDown, leftUp, leftDragged };

// The drag types by which the program names what a drag offers, beside the desktop's own
// (MIME) types: files as URLs, or files as plain paths.
namespace DragType {
inline constexpr std::string_view fileURL = "tallowmere/file-url";
inline constexpr std::string_view fileNames = "tallowmere/file-names";
// A drag whose source tells its types only to the window it is over, which may offer files.
inline constexpr std::string_view unnamed = "tallowmere/unnamed";
} // namespace DragType

// An installed global monitor; destroying the handle removes it.
class EventMonitor {
public:
  EventMonitor() = default;
  EventMonitor(const EventMonitor&) = delete;
  EventMonitor& operator=(const EventMonitor&) = delete;
  virtual ~EventMonitor() = default;
};

// The user's desktop as the program watches it. Main thread only.
class Desktop {
public:
  static constexpr std::uint32_t leftButton = 1;

  Desktop() = default;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  virtual ~Desktop() = default;

  // The pointer location in screen coordinates; never fails.
  virtual Point pointer() = 0;
  // The mouse buttons held down, one bit each (leftButton the first); 0 when unknown.
  virtual std::uint32_t pressedButtons() = 0;
  // The screens, the primary one first; empty when none can be read.
  virtual std::vector<Screen> screens() = 0;
  // The application that has the focus; none when there is none or it cannot be read.
  virtual std::optional<Application> frontmost() = 0;
  // Reports every left-button event that goes to another application, on the main thread,
  // until the handle is destroyed; null when the monitor cannot be installed.
  virtual std::unique_ptr<EventMonitor> monitor(std::function<void(MouseEvent)> handler) = 0;
  // The types that the current drag offers (see DragType); empty when none or unreadable.
  virtual std::vector<std::string> dragTypes() = 0;
  // Whether the program may read other applications' accessibility elements, as last learnt,
  // at once; false when unknown. A desktop that has to ask another process asks again
  // meanwhile, and tells a different answer through the watchTrust closure.
  virtual bool trusted() = 0;
  // Whether trusted() has learnt its first answer.
  virtual bool trustKnown() = 0;
  // Calls `changed` on the main thread when trusted() has learnt its first answer and whenever
  // it learns a different one; replaces any earlier closure.
  virtual void watchTrust(std::function<void()> changed) = 0;
  // Lets the system ask the user for that trust when it is missing; never fails.
  virtual void promptTrust() = 0;
  // True where promptTrust only lets the system ask the user; false where it grants the trust
  // at once, for every application of the session, so that only the user's own press may
  // call it.
  virtual bool trustPromptAsks() = 0;
};

} // namespace tallowmere
