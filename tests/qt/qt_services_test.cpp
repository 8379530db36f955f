#include "platform/qt/qt_services.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

TEST(QtServicesKeys, CtrlCopiesShiftMovesAndAltMeansNothing) {
  EXPECT_EQ(modifierBits(Qt::NoModifier), 0u);
  EXPECT_EQ(modifierBits(Qt::ControlModifier), Modifier::copy);
  EXPECT_EQ(modifierBits(Qt::ShiftModifier), Modifier::move);
  EXPECT_EQ(modifierBits(Qt::ControlModifier | Qt::ShiftModifier), Modifier::copy | Modifier::move);
  EXPECT_EQ(modifierBits(Qt::AltModifier), 0u) << "Alt moves windows on some desktops";
  EXPECT_EQ(modifierBits(Qt::AltModifier | Qt::ControlModifier), Modifier::copy);
  EXPECT_EQ(modifierBits(Qt::MetaModifier), 0u);
}

} // namespace
} // namespace tallowmere::testing
