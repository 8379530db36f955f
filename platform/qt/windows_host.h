#pragma once

#include "platform/qt/card_renderer.h"
#include "platform/windows.h"

#include <memory>
#include <string>
#include <vector>

namespace tallowmere {

// Ordinary windows whose views are Qt Quick (QML) scenes. Needs a QtRuntime; on the
// offscreen platform the scenes are drawn by Qt Quick's software renderer.
class QtWindows final : public Windows {
public:
  QtWindows();
  std::unique_ptr<Window> makeWindow(Size contentSize, const WindowStyle& style) override;
  // The toolkit's folder dialog, which goes through the desktop's portal where the session
  // asks for one.
  void chooseFolder(const std::string& title,
                    std::function<void(std::optional<std::string>)> chosen) override;
};

// What the window shows now, drawn afresh at one pixel per point; the window must have been
// made by QtWindows. Throws std::logic_error otherwise.
Bitmap grabWindow(Window& window);

// An image that a window's scene shows: its address and where it stands in the window.
struct ShownImage {
  std::string source;
  Rect frame;
};

// The images of the window's scene that are visible now, in the scene's order; as
// grabWindow, for windows of QtWindows only.
std::vector<ShownImage> shownImages(Window& window);

} // namespace tallowmere
