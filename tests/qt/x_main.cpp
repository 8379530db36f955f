// Tests on a real X server that they start themselves, with a window manager and a tray.
#include "tests/qt/x_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tallowmere::testing::XEnvironment(argc, argv));
  return RUN_ALL_TESTS();
}
