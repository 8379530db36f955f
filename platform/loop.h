#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tallowmere {

// Which run-loop modes a timer fires in: the default mode only, or the common modes, which
// also run while the system tracks a menu or a drag.
enum class TimerMode { standard, common };

// A scheduled timer. The loop keeps it running until it is invalidated (a one-shot timer
// invalidates itself once it has fired); dropping the handle does not stop it.
class Timer {
public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  virtual ~Timer() = default;

  // Stops the timer and lets go of its closure; harmless when already invalid.
  virtual void invalidate() = 0;
  // False once invalidated or, for a one-shot timer, once fired.
  virtual bool valid() const = 0;
};

// A dispatch queue of user-initiated priority.
class Queue {
public:
  Queue() = default;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;
  virtual ~Queue() = default;

  // Runs work later, off the main thread; never fails. Work hands its result back through
  // Loop::post and must not touch main-thread state itself.
  virtual void async(std::function<void()> work) = 0;
};

// The main thread's loop, its timers, the background queues and the uptime clock. Main thread
// only, except post and Queue::async, which any thread may call.
class Loop {
public:
  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  virtual ~Loop() = default;

  // Runs work on the main queue, after what is already queued there; never fails.
  virtual void post(std::function<void()> work) = 0;
  // A one-shot timer on the main run loop, firing once after `seconds` (at least 0.1 ms);
  // never fails.
  virtual std::shared_ptr<Timer> after(double seconds, TimerMode mode,
                                       std::function<void()> fire) = 0;
  // A repeating timer on the main run loop, every `seconds` (at least 0.1 ms); never fails.
  virtual std::shared_ptr<Timer> every(double seconds, TimerMode mode,
                                       std::function<void()> fire) = 0;
  // The global concurrent queue of user-initiated priority; never fails.
  virtual Queue& global() = 0;
  // A new private serial queue of user-initiated priority with this label; never fails.
  virtual std::shared_ptr<Queue> serial(const std::string& label) = 0;
  // Seconds since the system started, never going back; never fails.
  virtual double uptime() = 0;
};

} // namespace tallowmere
