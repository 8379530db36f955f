#include "platform/qt/qt_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <set>

namespace tallowmere {
namespace {

constexpr double shortest = 0.0001;

} // namespace

// The loop holds its valid timers, as they must run with no handle held; invalidating one
// lets go of it.
struct QtLoop::Live {
  std::set<std::shared_ptr<Timer>> timers;
};

namespace {

class QtTimer final : public Timer, public std::enable_shared_from_this<QtTimer> {
public:
  QtTimer(std::weak_ptr<QtLoop::Live> live, bool repeats, std::function<void()> fire)
      : live_(std::move(live)), repeats_(repeats),
        fire_(std::make_shared<std::function<void()>>(std::move(fire))) {}

  ~QtTimer() override {
    // The QTimer may be the sender of the signal that runs this destructor.
    if (timer_) timer_->deleteLater();
  }

  void start(double seconds) {
    if (const auto live = live_.lock()) live->timers.insert(shared_from_this());
    timer_ = new QTimer();
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(!repeats_);
    const auto milliseconds =
        std::max(0, static_cast<int>(std::lround(std::max(seconds, shortest) * 1000.0)));
    timer_->setInterval(milliseconds);
    const std::weak_ptr<QtTimer> weak = weak_from_this();
    QObject::connect(timer_, &QTimer::timeout, [weak] {
      if (const auto self = weak.lock()) self->fired();
    });
    timer_->start();
  }

  void invalidate() override {
    if (!fire_) return;
    fire_.reset();
    if (timer_) timer_->stop();
    // Last: the loop's may be the only hold on this timer.
    if (const auto live = live_.lock()) live->timers.erase(shared_from_this());
  }

  bool valid() const override { return fire_ != nullptr; }

private:
  void fired() {
    // Held across the call: the closure may invalidate or drop this very timer.
    const auto hold = shared_from_this();
    const auto fire = fire_;
    if (!fire) return;
    if (!repeats_) invalidate();
    (*fire)();
  }

  std::weak_ptr<QtLoop::Live> live_;
  bool repeats_;
  std::shared_ptr<std::function<void()>> fire_;
  QPointer<QTimer> timer_;
};

} // namespace

// A queue over a thread pool of its own: with one thread it runs its work in order.
class QtLoop::PoolQueue final : public Queue {
public:
  explicit PoolQueue(int threads) {
    if (threads > 0) pool_.setMaxThreadCount(threads);
  }
  ~PoolQueue() override { pool_.waitForDone(); }

  void async(std::function<void()> work) override { pool_.start(std::move(work)); }
  void wait() { pool_.waitForDone(); }

private:
  QThreadPool pool_;
};

QtLoop::QtLoop() : live_(std::make_shared<Live>()), global_(std::make_unique<PoolQueue>(0)) {}

QtLoop::~QtLoop() {
  global_->wait();
  const auto timers = live_->timers;
  for (const auto& timer : timers)
    timer->invalidate();
}

void QtLoop::post(std::function<void()> work) {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

std::shared_ptr<Timer> QtLoop::schedule(double seconds, bool repeats, std::function<void()> fire) {
  auto timer = std::make_shared<QtTimer>(live_, repeats, std::move(fire));
  timer->start(seconds);
  return timer;
}

std::shared_ptr<Timer> QtLoop::after(double seconds, TimerMode, std::function<void()> fire) {
  return schedule(seconds, false, std::move(fire));
}

std::shared_ptr<Timer> QtLoop::every(double seconds, TimerMode, std::function<void()> fire) {
  return schedule(seconds, true, std::move(fire));
}

Queue& QtLoop::global() {
  return *global_;
}

std::shared_ptr<Queue> QtLoop::serial(const std::string&) {
  return std::make_shared<PoolQueue>(1);
}

double QtLoop::uptime() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace tallowmere
