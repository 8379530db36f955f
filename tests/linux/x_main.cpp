// Tests of the X11 desktop on an X server that they start themselves.
#include "tests/linux/x_test_session.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tallowmere::testing::XTestEnvironment());
  return RUN_ALL_TESTS();
}
