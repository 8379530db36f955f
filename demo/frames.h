#pragma once

#include "demo/world.h"
#include "platform/qt/qt_runtime.h"

#include <cstddef>
#include <string>

namespace tallowmere {

// Draws the cards on screen into numbered PNG files, a new frame only when what they show
// changed.
class Frames {
public:
  Frames(World& world, std::string folder);

  void capture();
  // The edge zone is drawn too while it shows.
  bool showZone = false;
  std::size_t count() const { return count_; }
  const std::string& folder() const { return folder_; }

private:
  std::string signature() const;

  World& world_;
  std::string folder_;
  QtRuntime qt_;
  std::string last_;
  std::size_t count_ = 0;
};

} // namespace tallowmere
