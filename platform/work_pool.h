#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallowmere {

// A few threads for the work of one big folder as it is read (its names sorted as they come,
// its entries taken while the next are read), started once and kept: a big folder hands them
// hundreds of tasks, and a thread started for each cost more than its task. A task must not
// wait for a task queued after it.
class WorkPool {
public:
  static WorkPool& shared();

  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;
  ~WorkPool();

  void run(std::function<void()> task);
  std::size_t size() const { return threads_.size(); }
  // Runs one waiting task on the calling thread; false when none waits.
  bool help();

private:
  WorkPool();
  void serve();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::size_t sleeping_ = 0; // threads waiting for a task, or woken and not yet running
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

} // namespace tallowmere
