// The compositors' own sessions, started headless by each test: their pointer, moved by the
// input protocol each offers, drags a file from a native Wayland application.
#include "tests/wayland/road.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

using SessionDrag = WaylandRoad;

// What every later test stands on: the press and the moves reach the source, and the
// compositor carries the drag's data to a drop.
TEST_P(SessionDrag, TheSourceDragsAFileThatADropReceives) {
  startDrag();
  if (HasFatalFailure()) return;
  glideTo(600, 450);
  release();
  const auto received = sourceSays("received");
  ASSERT_TRUE(received) << logs();
  EXPECT_EQ(*received, "received file://" + item_);
  EXPECT_TRUE(sourceSays("end")) << logs();
}

INSTANTIATE_TEST_SUITE_P(Compositors, SessionDrag,
                         ::testing::Values(CompositorKind::sway, CompositorKind::kwin,
                                           CompositorKind::mutter),
                         [](const auto& each) { return std::string(name(each.param)); });

} // namespace
} // namespace tallowmere::testing
