#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tallowmere {

// Runs the work of one walk over a tree, a task per folder, on the calling thread and on
// helper threads started only as tasks wait for a thread: a tree without subfolders never
// starts one. Tasks add the tasks of their subfolders; the most recent runs first, so that
// each thread goes deep before it goes wide and few folders are open at once.
class TreeWalkPool {
public:
  // worker: 0 for the calling thread, then 1 up to threads() - 1, one per thread.
  using Task = std::function<void(unsigned worker)>;

  // At most `threads` at once, the calling thread included; 0 for automaticThreads().
  explicit TreeWalkPool(unsigned threads = 0);
  TreeWalkPool(const TreeWalkPool&) = delete;
  TreeWalkPool& operator=(const TreeWalkPool&) = delete;
  ~TreeWalkPool();

  // The cores this process may run on, at most 8: more only fight over the disk.
  static unsigned automaticThreads();
  unsigned threads() const { return limit_; }

  // From any task: one more to run.
  void add(Task task);
  // True once a task failed: the others stop at their next entry.
  bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
  // Runs first and all that tasks add, until none is left or one fails. Returns once every
  // thread is idle, rethrowing the first failure: the later ones are its consequences.
  void run(Task first);

private:
  void work(unsigned worker);
  void failed(std::exception_ptr error);

  unsigned limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task> tasks_;
  std::vector<std::thread> helpers_;
  unsigned running_ = 0; // tasks being run
  unsigned idle_ = 0;    // helpers waiting for a task
  bool finished_ = false;
  std::atomic<bool> stopped_{false};
  std::exception_ptr error_;
};

} // namespace tallowmere
