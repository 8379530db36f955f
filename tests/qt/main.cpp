#include "platform/qt/qt_runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Drawing needs no display, and must not depend on the one a developer has.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  const tallowmere::QtRuntime runtime;
  return RUN_ALL_TESTS();
}
