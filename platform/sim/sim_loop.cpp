#include "platform/sim/sim_loop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace tallowmere {
namespace {

// As the system's timers do, a shorter interval counts as 0.1 ms; the upper bound keeps
// virtual time far inside 64 bits.
constexpr double shortestInterval = 0.0001;
constexpr double longestSpan = 1e8;

std::int64_t nanos(double seconds) {
  return std::llround(seconds * 1e9);
}

std::int64_t span(double seconds) {
  if (!(seconds >= 0) || seconds > longestSpan)
    throw std::invalid_argument("SimLoop: time moves forward by 0 to 1e8 seconds");
  return nanos(seconds);
}

} // namespace

struct SimLoop::SimTimer final : Timer {
  std::int64_t interval = 0;
  bool repeats = false;
  TimerMode mode = TimerMode::standard;
  std::int64_t due = 0;
  std::uint64_t order = 0;
  // Shared so that a timer invalidated from inside its own closure finishes the call.
  std::shared_ptr<std::function<void()>> closure;

  void invalidate() override { closure.reset(); }
  bool valid() const override { return closure != nullptr; }
};

class SimLoop::SimQueue final : public Queue {
public:
  SimQueue(SimLoop& loop, std::string label) : loop_(loop), label_(std::move(label)) {}
  void async(std::function<void()> work) override { loop_.submit(label_, std::move(work)); }

private:
  SimLoop& loop_;
  std::string label_;
};

// Marks the loop as driven; a callback that drives it again would reorder time.
class SimLoop::Driving {
public:
  explicit Driving(SimLoop& loop) : loop_(loop) {
    if (loop_.driving_) throw std::logic_error("SimLoop: driven again from inside a callback");
    loop_.driving_ = true;
  }
  Driving(const Driving&) = delete;
  Driving& operator=(const Driving&) = delete;
  ~Driving() { loop_.driving_ = false; }

private:
  SimLoop& loop_;
};

SimLoop::SimLoop(double start)
    : now_(span(start)), global_(std::make_unique<SimQueue>(*this, globalLabel)) {}

SimLoop::~SimLoop() = default;

void SimLoop::post(std::function<void()> work) {
  main_.push_back(std::move(work));
}

std::shared_ptr<Timer> SimLoop::after(double seconds, TimerMode mode, std::function<void()> fire) {
  return schedule(seconds, false, mode, std::move(fire));
}

std::shared_ptr<Timer> SimLoop::every(double seconds, TimerMode mode, std::function<void()> fire) {
  return schedule(seconds, true, mode, std::move(fire));
}

std::shared_ptr<Timer> SimLoop::schedule(double seconds, bool repeats, TimerMode mode,
                                         std::function<void()> fire) {
  auto timer = std::make_shared<SimTimer>();
  timer->interval =
      nanos(std::clamp(std::isnan(seconds) ? 0.0 : seconds, shortestInterval, longestSpan));
  timer->repeats = repeats;
  timer->mode = mode;
  timer->due = now_ + timer->interval;
  timer->order = sequence_++;
  timer->closure = std::make_shared<std::function<void()>>(std::move(fire));
  timers_.push_back(timer);
  return timer;
}

Queue& SimLoop::global() {
  return *global_;
}

std::shared_ptr<Queue> SimLoop::serial(const std::string& label) {
  return std::make_shared<SimQueue>(*this, label);
}

double SimLoop::uptime() {
  return static_cast<double>(now_) / 1e9;
}

void SimLoop::submit(const std::string& label, std::function<void()> work) {
  jobs_.push_back({label, std::move(work)});
  ++submitted_[label];
}

void SimLoop::runMain() {
  while (!main_.empty()) {
    auto work = std::move(main_.front());
    main_.pop_front();
    work();
  }
}

std::shared_ptr<SimLoop::SimTimer> SimLoop::nextDue(std::int64_t until) const {
  std::shared_ptr<SimTimer> best;
  auto key = [this](const SimTimer& t) { return std::tuple(std::max(t.due, now_), t.order); };
  for (const auto& timer : timers_) {
    if (!timer->valid() || timer->due > until) continue;
    if (tracking_ && timer->mode != TimerMode::common) continue;
    if (!best || key(*timer) < key(*best)) best = timer;
  }
  return best;
}

void SimLoop::fire(const std::shared_ptr<SimTimer>& timer) {
  now_ = std::max(now_, timer->due);
  const auto closure = timer->closure;
  if (timer->repeats) {
    timer->due += timer->interval;
    // A late timer skips the beats it missed rather than firing for each.
    if (timer->due <= now_)
      timer->due += ((now_ - timer->due) / timer->interval + 1) * timer->interval;
  } else {
    timer->invalidate();
  }
  (*closure)();
  std::erase_if(timers_, [](const auto& t) { return !t->valid(); });
}

void SimLoop::advance(double seconds) {
  Driving driving(*this);
  const std::int64_t end = now_ + span(seconds);
  runMain();
  while (const auto timer = nextDue(end)) {
    fire(timer);
    runMain();
  }
  now_ = end;
  runMain();
}

void SimLoop::stall(double seconds) {
  Driving driving(*this);
  now_ += span(seconds);
  while (const auto timer = nextDue(now_)) {
    fire(timer);
    runMain();
  }
  runMain();
}

std::size_t SimLoop::drain() {
  Driving driving(*this);
  runMain();
  std::size_t count = 0;
  for (;;) {
    const auto next = std::find_if(jobs_.begin(), jobs_.end(),
                                   [this](const Job& job) { return !held_.contains(job.label); });
    if (next == jobs_.end()) break;
    auto work = std::move(next->work);
    jobs_.erase(next);
    work();
    ++count;
    runMain();
  }
  return count;
}

void SimLoop::hold(const std::string& label) {
  held_.insert(label);
}

void SimLoop::release(const std::string& label) {
  held_.erase(label);
}

std::size_t SimLoop::pending(const std::string& label) const {
  return static_cast<std::size_t>(std::count_if(
      jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.label == label; }));
}

std::size_t SimLoop::submitted(const std::string& label) const {
  const auto found = submitted_.find(label);
  return found == submitted_.end() ? 0 : found->second;
}

std::size_t SimLoop::timers() const {
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->valid(); }));
}

} // namespace tallowmere
