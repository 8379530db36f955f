// Tests of the X11 desktop on an X server that they start themselves.
#include "tests/x/x_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tallowmere::testing::XEnvironment("linux"));
  return RUN_ALL_TESTS();
}
