#include "platform/work_pool.h"

#include <algorithm>

namespace tallowmere {

WorkPool& WorkPool::shared() {
  static WorkPool pool;
  return pool;
}

WorkPool::WorkPool() {
  // The thread that reads the folder is one more.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(8, cores) - 1);
  for (std::size_t i = 0; i < count; ++i)
    threads_.emplace_back([this] { serve(); });
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_)
    thread.join();
}

void WorkPool::run(std::function<void()> task) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // A burst of batches wakes the sleeping threads once each, not once a batch.
    wake = sleeping_ > tasks_.size() - 1;
  }
  if (wake) ready_.notify_one();
}

bool WorkPool::help() {
  std::function<void()> task;
  {
    const std::lock_guard lock(mutex_);
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

void WorkPool::serve() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++sleeping_;
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      --sleeping_;
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

} // namespace tallowmere
