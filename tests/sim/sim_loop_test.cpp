#include "platform/sim/sim_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

// What the probe and every later subsystem rely on: the virtual clock and its queues.

TEST(SimLoop, FiresDueTimersInTimeOrder) {
  SimLoop loop;
  std::vector<std::string> fired;
  auto stamp = [&](const std::string& name) {
    return [&, name] { fired.push_back(name + "@" + std::to_string(loop.uptime())); };
  };
  const auto every = loop.every(0.25, TimerMode::standard, stamp("every"));
  loop.after(0.5, TimerMode::common, stamp("tie")); // created after `every`: fires after it
  loop.after(0.1, TimerMode::standard, [&] {
    fired.push_back("chain");
    loop.after(0.1, TimerMode::standard, stamp("chained"));
  });
  const auto cancelled = loop.after(0.3, TimerMode::standard, stamp("cancelled"));
  cancelled->invalidate();

  loop.advance(0.6);
  EXPECT_EQ(fired, (std::vector<std::string>{"chain", "chained@0.200000", "every@0.250000",
                                             "every@0.500000", "tie@0.500000"}));
  EXPECT_TRUE(every->valid());
  EXPECT_EQ(loop.timers(), 1u);
  EXPECT_EQ(loop.uptime(), 0.6);
}

TEST(SimLoop, TrackingHoldsDefaultModeTimersBack) {
  SimLoop loop;
  int standard = 0;
  int common = 0;
  loop.every(0.1, TimerMode::standard, [&] { ++standard; });
  loop.every(0.1, TimerMode::common, [&] { ++common; });
  loop.setTracking(true);
  loop.advance(1.0);
  EXPECT_EQ(standard, 0);
  EXPECT_EQ(common, 10);
  loop.setTracking(false);
  loop.advance(0.05);
  EXPECT_EQ(standard, 1) << "once, late, not once per missed beat";
  loop.advance(0.05);
  EXPECT_EQ(standard, 2) << "back on its rhythm";
}

TEST(SimLoop, AStallFiresEachLateTimerOnce) {
  SimLoop loop;
  std::vector<double> ticks;
  loop.every(0.032, TimerMode::common, [&] { ticks.push_back(loop.uptime()); });
  loop.stall(0.12);
  loop.advance(0.01);
  EXPECT_EQ(ticks, (std::vector<double>{0.12, 0.128}));
}

TEST(SimLoop, QueueWorkWaitsForDrainAndPostsBack) {
  SimLoop loop;
  const auto serial = loop.serial("local.example.serial");
  std::vector<std::string> order;
  serial->async([&] {
    order.push_back("serial");
    loop.post([&] { order.push_back("serial answer"); });
  });
  loop.global().async([&] { order.push_back("global"); });
  loop.post([&] { order.push_back("main"); });

  loop.hold("local.example.serial");
  loop.advance(1.0);
  EXPECT_EQ(order, std::vector<std::string>{"main"}) << "time alone runs no queue work";
  EXPECT_EQ(loop.drain(), 1u);
  EXPECT_EQ(loop.pending("local.example.serial"), 1u);
  loop.release("local.example.serial");
  EXPECT_EQ(loop.drain(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"main", "global", "serial", "serial answer"}));
  EXPECT_EQ(loop.submitted("local.example.serial"), 1u);
  EXPECT_EQ(loop.submitted(SimLoop::globalLabel), 1u);
}

TEST(SimLoop, RefusesToBeDrivenFromInsideACallback) {
  SimLoop loop;
  loop.after(0.1, TimerMode::standard, [&] { loop.advance(1.0); });
  EXPECT_THROW(loop.advance(1.0), std::logic_error);
  EXPECT_THROW(loop.advance(-1.0), std::invalid_argument);
}

} // namespace
} // namespace tallowmere::testing
