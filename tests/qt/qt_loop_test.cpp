#include "platform/qt/qt_loop.h"
#include "tests/qt/wait.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tallowmere::testing {
namespace {

TEST(QtLoop, PostedWorkRunsOnTheMainThreadInOrder) {
  QtLoop loop;
  std::vector<int> order;
  std::vector<bool> onMain;
  for (int i = 0; i < 3; ++i) {
    loop.post([&, i] {
      order.push_back(i);
      onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    });
  }
  ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
}

TEST(QtLoop, AOneShotTimerFiresOnceWithNoHandleHeldAndThenIsInvalid) {
  QtLoop loop;
  int fired = 0;
  std::weak_ptr<Timer> weak = loop.after(0.01, TimerMode::common, [&] { ++fired; });
  ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
  const auto probe = loop.after(0.05, TimerMode::common, [] {});
  ASSERT_TRUE(waitUntil([&] { return !probe->valid(); }));
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(weak.expired());
}

TEST(QtLoop, AnInvalidatedTimerNeverFires) {
  QtLoop loop;
  bool fired = false;
  const auto timer = loop.after(0.02, TimerMode::standard, [&] { fired = true; });
  timer->invalidate();
  EXPECT_FALSE(timer->valid());
  bool later = false;
  loop.after(0.06, TimerMode::standard, [&] { later = true; });
  ASSERT_TRUE(waitUntil([&] { return later; }));
  EXPECT_FALSE(fired);
}

TEST(QtLoop, ARepeatingTimerRunsUntilItInvalidatesItself) {
  QtLoop loop;
  int fired = 0;
  std::shared_ptr<Timer> timer;
  timer = loop.every(0.005, TimerMode::standard, [&] {
    if (++fired == 3) timer->invalidate();
  });
  ASSERT_TRUE(waitUntil([&] { return !timer->valid(); }));
  bool later = false;
  loop.after(0.05, TimerMode::standard, [&] { later = true; });
  ASSERT_TRUE(waitUntil([&] { return later; }));
  EXPECT_EQ(fired, 3);
}

// A menu runs an event loop of its own; timers of both modes keep firing in it.
TEST(QtLoop, TimersOfBothModesFireInsideANestedEventLoop) {
  QtLoop loop;
  bool standard = false;
  bool common = false;
  QEventLoop nested;
  loop.after(0.01, TimerMode::standard, [&] { standard = true; });
  loop.after(0.01, TimerMode::common, [&] { common = true; });
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (standard && common) nested.quit();
  });
  check.start(5);
  QTimer::singleShot(5000, &nested, &QEventLoop::quit);
  nested.exec();
  EXPECT_TRUE(standard);
  EXPECT_TRUE(common);
}

TEST(QtLoop, GlobalWorkRunsOffTheMainThreadAndPostsItsResultBack) {
  QtLoop loop;
  std::atomic<bool> offMain{false};
  bool back = false;
  QThread* const main = QThread::currentThread();
  loop.global().async([&] {
    offMain = QThread::currentThread() != main;
    loop.post([&] { back = QThread::currentThread() == main; });
  });
  ASSERT_TRUE(waitUntil([&] { return back; }));
  EXPECT_TRUE(offMain);
}

TEST(QtLoop, ASerialQueueRunsItsWorkInOrder) {
  QtLoop loop;
  const auto queue = loop.serial("local.tallowmere.test");
  std::vector<int> order;
  for (int i = 0; i < 20; ++i) {
    queue->async([&loop, &order, i] { loop.post([&order, i] { order.push_back(i); }); });
  }
  ASSERT_TRUE(waitUntil([&] { return order.size() == 20; }));
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(::testing::Message() << "timer " << i);
    EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  }
}

TEST(QtLoop, UptimeNeverGoesBack) {
  QtLoop loop;
  double last = loop.uptime();
  EXPECT_GT(last, 0);
  for (int i = 0; i < 1000; ++i) {
    const double now = loop.uptime();
    ASSERT_GE(now, last);
    last = now;
  }
}

} // namespace
} // namespace tallowmere::testing
