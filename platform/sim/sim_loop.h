#pragma once

#include "platform/loop.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tallowmere {

// A loop on virtual time: nothing ever waits for the real clock. Time moves only through
// advance() and stall(); queue work runs only through drain(), on the calling thread, in
// the order it was submitted. Main-queue work runs as soon as the loop is driven.
class SimLoop final : public Loop {
public:
  // The label by which the global concurrent queue is held and counted.
  static constexpr const char* globalLabel = "com.apple.root.user-initiated-qos";

  explicit SimLoop(double start = 0);
  ~SimLoop() override;

  void post(std::function<void()> work) override;
  std::shared_ptr<Timer> after(double seconds, TimerMode mode, std::function<void()> fire) override;
  std::shared_ptr<Timer> every(double seconds, TimerMode mode, std::function<void()> fire) override;
  Queue& global() override;
  std::shared_ptr<Queue> serial(const std::string& label) override;
  double uptime() override;

  // Moves time forward, firing every due timer at its own time in time order (ties in the
  // order of creation), a timer created meanwhile included, and running the main work they
  // post. advance(0) only runs the pending main work.
  void advance(double seconds);
  // The main thread is busy for `seconds`: time passes, and each timer that fell due fires
  // once, late, at the end; a repeating one then keeps its original rhythm.
  void stall(double seconds);
  // Runs queued work of every queue not held, each item followed by the main work it
  // posts, until none is left. Returns the number of queue items run.
  std::size_t drain();

  // A held queue keeps its work until released; drain() passes it by.
  void hold(const std::string& label);
  void release(const std::string& label);
  // Work submitted to queues with this label: waiting now, and ever.
  std::size_t pending(const std::string& label) const;
  std::size_t submitted(const std::string& label) const;

  // While on, as while the system tracks a menu, only common-mode timers fire; default-mode
  // timers that fall due wait and fire, late, once it is off.
  void setTracking(bool on) { tracking_ = on; }
  // Timers still valid.
  std::size_t timers() const;

private:
  struct SimTimer;
  class SimQueue;
  struct Job {
    std::string label;
    std::function<void()> work;
  };

  std::shared_ptr<Timer> schedule(double seconds, bool repeats, TimerMode mode,
                                  std::function<void()> fire);
  void submit(const std::string& label, std::function<void()> work);
  void runMain();
  // The valid timer that fires next no later than `until`, null when none.
  std::shared_ptr<SimTimer> nextDue(std::int64_t until) const;
  void fire(const std::shared_ptr<SimTimer>& timer);
  class Driving;

  std::int64_t now_ = 0; // nanoseconds
  std::uint64_t sequence_ = 0;
  bool tracking_ = false;
  bool driving_ = false;
  std::deque<std::function<void()>> main_;
  std::vector<std::shared_ptr<SimTimer>> timers_;
  std::deque<Job> jobs_;
  std::set<std::string> held_;
  std::map<std::string, std::size_t> submitted_;
  std::unique_ptr<SimQueue> global_;
};

} // namespace tallowmere
