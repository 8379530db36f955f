#include "app/outcome.h"
#include "platform/services.h"

#include <gtest/gtest.h>

namespace tallowmere::testing {
namespace {

using namespace DragOperation;
constexpr std::uint64_t ctrl = Modifier::copy, shift = Modifier::move;
constexpr DragOperationMask any = copy | generic | move;
constexpr Landing free{false, true};
constexpr Landing elsewhere{false, false};
constexpr Landing taken{true, false};

// The keys, the setting and the source choose the operation as the drop does; the file
// system's answers then say what the release would do with it.
TEST(Outcome, FollowsTheOperationTheDropIsOffered) {
  const struct {
    const char* what;
    DragOperationMask allowed;
    std::uint64_t held;
    bool alwaysCopy;
    Landing landing;
    std::optional<Outcome> expected;
  } cases[] = {
      {"a plain drop on the same volume", any, 0, false, free, Outcome::move},
      {"a source that allows moving only", move, 0, false, free, Outcome::move},
      {"Ctrl", any, ctrl, false, free, Outcome::copy},
      {"Always Copy", any, 0, true, free, Outcome::copy},
      {"a source that allows copying only", copy, 0, false, free, Outcome::copy},
      {"Shift forces a move", copy | move, shift, false, free, Outcome::move},
      {"Shift never turns into a copy", copy, shift, false, free, std::nullopt},
      {"Ctrl over Shift", any, ctrl | shift, false, free, Outcome::copy},
      {"Always Copy over Shift", any, shift, true, free, Outcome::copy},
      {"another volume", any, 0, false, elsewhere, Outcome::copyOnly},
      {"another volume, Shift", any, shift, false, elsewhere, Outcome::copyOnly},
      {"another volume, Ctrl", any, ctrl, false, elsewhere, Outcome::copy},
      {"another volume, Always Copy", any, 0, true, elsewhere, Outcome::copy},
      {"another volume, a copying source", copy, 0, false, elsewhere, Outcome::copy},
      {"the name taken", any, 0, false, taken, Outcome::exists},
      {"the name taken, Ctrl", any, ctrl, false, taken, Outcome::exists},
      {"the name taken, Always Copy", any, 0, true, taken, Outcome::exists},
      {"the name taken, Shift", any, shift, false, taken, Outcome::exists},
      {"the name taken on another volume", any, 0, false, {true, true}, Outcome::exists},
      {"nothing allowed", none, 0, false, free, std::nullopt},
      {"Ctrl, a source without copying", move, ctrl, false, free, std::nullopt},
      {"Always Copy, a source without copying", generic | move, 0, true, taken, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DragOperationMask operation = dropOperation(c.allowed, c.held, c.alwaysCopy);
    EXPECT_EQ(outcomeOf(operation, c.landing), c.expected);
  }
}

// A move and a copy are told apart as the transfer is asked for one.
TEST(Outcome, MovesByTheMoveOperations) {
  EXPECT_TRUE(movesBy(generic));
  EXPECT_TRUE(movesBy(move));
  EXPECT_TRUE(movesBy(copy | generic));
  EXPECT_FALSE(movesBy(copy));
  EXPECT_FALSE(movesBy(none));
}

} // namespace
} // namespace tallowmere::testing
