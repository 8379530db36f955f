#pragma once

#include "platform/loop.h"

#include <memory>
#include <string>

namespace tallowmere {

// The loop of a Qt program: timers are QTimers of the main thread, which also fire while a
// menu or a modal dialog runs its own event loop, so both timer modes behave alike; queue work
// runs on QThreadPools and main work is posted to the application object. Needs a
// QCoreApplication, made before the loop and destroyed after it.
class QtLoop final : public Loop {
public:
  QtLoop();
  // Waits for the work still running on the queues, so that none posts to a loop that is gone.
  ~QtLoop() override;

  void post(std::function<void()> work) override;
  std::shared_ptr<Timer> after(double seconds, TimerMode mode, std::function<void()> fire) override;
  std::shared_ptr<Timer> every(double seconds, TimerMode mode, std::function<void()> fire) override;
  Queue& global() override;
  std::shared_ptr<Queue> serial(const std::string& label) override;
  double uptime() override;

  struct Live;

private:
  class PoolQueue;
  std::shared_ptr<Timer> schedule(double seconds, bool repeats, std::function<void()> fire);

  std::shared_ptr<Live> live_;
  std::unique_ptr<PoolQueue> global_;
};

} // namespace tallowmere
