#include "platform/posix/tree_walk_pool.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace tallowmere {

TreeWalkPool::TreeWalkPool(unsigned threads) : limit_(threads > 0 ? threads : automaticThreads()) {}

TreeWalkPool::~TreeWalkPool() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  wake_.notify_all();
  for (auto& helper : helpers_)
    helper.join();
}

unsigned TreeWalkPool::automaticThreads() {
  unsigned cores = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 8u);
}

void TreeWalkPool::add(Task task) {
  const std::lock_guard lock(mutex_);
  if (stopped()) return;
  tasks_.push_back(std::move(task));
  if (idle_ > 0) {
    wake_.notify_one();
    return;
  }
  if (helpers_.size() + 1 >= limit_) return;
  try {
    const auto worker = static_cast<unsigned>(helpers_.size() + 1);
    helpers_.emplace_back([this, worker] { work(worker); });
  } catch (const std::system_error&) {
    // No thread to be had now: the threads already running take the task.
  }
}

void TreeWalkPool::run(Task first) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(first));
  }
  work(0);
  // Every task has ended, so no helper is started any more; they end as they wake.
  for (auto& helper : helpers_)
    helper.join();
  helpers_.clear();
  if (error_) std::rethrow_exception(error_);
}

void TreeWalkPool::work(unsigned worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!tasks_.empty()) {
      Task task = std::move(tasks_.back());
      tasks_.pop_back();
      ++running_;
      lock.unlock();
      try {
        task(worker);
      } catch (...) {
        failed(std::current_exception());
      }
      // What the task holds (open folders above all) goes before it counts as done.
      task = nullptr;
      lock.lock();
      --running_;
      continue;
    }
    if (finished_ || running_ == 0) {
      finished_ = true;
      wake_.notify_all();
      return;
    }
    ++idle_;
    wake_.wait(lock);
    --idle_;
  }
}

void TreeWalkPool::failed(std::exception_ptr error) {
  std::vector<Task> dropped;
  {
    const std::lock_guard lock(mutex_);
    if (!error_) error_ = std::move(error);
    stopped_.store(true, std::memory_order_relaxed);
    dropped.swap(tasks_);
  }
  // Dropped outside the lock: their folders close as they go.
}

} // namespace tallowmere
