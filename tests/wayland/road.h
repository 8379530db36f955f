#pragma once

#include "tests/support/temporary_folder.h"
#include "tests/wayland/compositor.h"
#include "tests/wayland/process.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {

// One compositor, the pointer tool that moves its pointer and the drag source on its screen,
// for each test; what the test starts beside them goes with them at the end.
class WaylandRoad : public ::testing::TestWithParam<CompositorKind> {
protected:
  void SetUp() override;
  void TearDown() override;

  // Moves the pointer there in one step, once the compositor has it.
  void moveTo(int x, int y);
  // Moves the pointer there from where it is in small steps, as a hand does.
  void glideTo(int x, int y, int step = 12);
  // Moves the pointer towards there a step at a time until the drag source says a line that
  // starts with the text; whether it did before the pointer got there.
  bool glideUntilSourceSays(int x, int y, const std::string& start, int step = 4);
  // Glides in steps until `arrived` says so after one; whether it did.
  bool glide(int x, int y, int step, const std::function<bool()>& arrived);
  // Presses on the source and moves until its drag is under way in the compositor.
  void startDrag();
  void press();
  void release();
  // Waits for a line of the drag source that starts with the text; the line.
  std::optional<std::string> sourceSays(const std::string& start, int timeoutMs = 10000);
  // The logs of the session, for a failure's message.
  std::string logs() const;
  std::vector<std::string> clientEnvironment() const;
  std::string path(const std::string& name) const { return folder_ / name; }

  TemporaryFolder folder_;
  std::unique_ptr<Compositor> compositor_;
  std::unique_ptr<Process> pointer_;
  std::unique_ptr<Process> source_;
  std::string item_; // the file that the source drags
  int x_ = 0, y_ = 0;
};

std::string readText(const std::string& path);

} // namespace tallowmere::testing
