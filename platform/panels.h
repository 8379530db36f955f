#pragma once

#include "platform/geometry.h"
#include "platform/panel_view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

enum class WindowLevel { normal, floating };

// The dark translucent material of menus behind a view, rounded, the view masked to it.
struct Backdrop {
  double cornerRadius = 0;
  bool operator==(const Backdrop&) const = default;
};

// How a panel is to look and behave; each field is a request the backend must honour.
struct PanelSettings {
  bool borderless = false;    // no title bar, no frame
  bool nonActivating = false; // showing or clicking it does not activate the program
  WindowLevel level = WindowLevel::normal;
  bool allSpaces = false;           // visible on every workspace
  bool ignoresCycle = false;        // left out of the window switcher
  bool fullScreenAuxiliary = false; // may stand beside a full-screen window
  bool hidesOnDeactivate = true;
  bool shadow = false;
  bool clearBackground = false; // not opaque; only what the view and backdrop draw shows
  std::optional<Backdrop> backdrop;
  std::vector<std::string> dropTypes; // drag types (DragType) the view accepts; empty: none
  bool operator==(const PanelSettings&) const = default;
};

// A floating panel that hosts one view. Created hidden; destroying it removes it from the
// screen and tells its view it has no window any more. Main thread only.
class Panel {
public:
  Panel() = default;
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;
  virtual ~Panel() = default;

  // The panel's frame in screen coordinates; never fails.
  virtual Rect frame() const = 0;
  // Moves and resizes the panel, the view following the content's size; draws it at once
  // when `display` and it is on screen; never fails.
  virtual void setFrame(const Rect& frame, bool display) = 0;
  // Takes it off the screen; never fails.
  virtual void hide() = 0;
  // Puts it on the screen above other windows without activating the program; never fails.
  virtual void showWithoutActivating() = 0;
  // A rectangle in the view's flipped coordinates, in screen coordinates; never fails.
  virtual Rect rectToScreen(const Rect& inView) const = 0;
  // The view is drawn again soon; never fails.
  virtual void setNeedsDisplay() = 0;
};

// Makes panels. Main thread only.
class Panels {
public:
  Panels() = default;
  Panels(const Panels&) = delete;
  Panels& operator=(const Panels&) = delete;
  virtual ~Panels() = default;

  // A hidden panel with this frame (screen coordinates) and settings, hosting the view,
  // which it keeps alive (through every callback too, even one that drops the panel) and
  // sizes to its content; the view's drag callbacks arrive while a drag of an accepted type
  // passes over it. Throws std::system_error when the windowing system refuses.
  virtual std::unique_ptr<Panel> makeFloatingCard(std::shared_ptr<PanelView> view,
                                                  const Rect& frame,
                                                  const PanelSettings& settings) = 0;
};

} // namespace tallowmere
