#pragma once

#include <memory>

namespace tallowmere {

// The Qt application object that drawing needs, made when there is none yet and removed
// with the last runtime that made it. Main thread only. Set QT_QPA_PLATFORM=offscreen to
// draw without a display.
class QtRuntime {
public:
  QtRuntime();
  QtRuntime(const QtRuntime&) = delete;
  QtRuntime& operator=(const QtRuntime&) = delete;
  ~QtRuntime();

private:
  struct Owned;
  std::unique_ptr<Owned> owned_;
};

} // namespace tallowmere
