#pragma once

#include "platform/qt/card_renderer.h"
#include "platform/windows.h"

#include <memory>

namespace tallowmere {

// Ordinary windows whose views are Qt Quick (QML) scenes. Needs a QtRuntime; on the
// offscreen platform the scenes are drawn by Qt Quick's software renderer.
class QtWindows final : public Windows {
public:
  QtWindows();
  std::unique_ptr<Window> makeWindow(Size contentSize, const WindowStyle& style) override;
};

// What the window shows now, drawn afresh at one pixel per point; the window must have been
// made by QtWindows. Throws std::logic_error otherwise.
Bitmap grabWindow(Window& window);

} // namespace tallowmere
