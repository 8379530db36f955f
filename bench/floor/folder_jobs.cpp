#include "bench/floor/folder_jobs.h"

#include <thread>
#include <vector>

namespace tallowmere::bench::floors {

void FolderJobs::run(FolderJob first, unsigned threads, const Work& work) {
  FolderJobs jobs(work);
  jobs.add(std::move(first));
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads; ++i)
    helpers.emplace_back([&jobs] { jobs.serve(); });
  jobs.serve();
  for (auto& helper : helpers)
    helper.join();
  if (jobs.failure_) std::rethrow_exception(jobs.failure_);
}

void FolderJobs::add(FolderJob job) {
  {
    const std::lock_guard lock(mutex_);
    queued_.push_back(std::move(job));
    ++unfinished_;
  }
  changed_.notify_one();
}

void FolderJobs::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queued_.empty() || unfinished_ == 0; });
    if (queued_.empty()) return;
    FolderJob job = std::move(queued_.front());
    queued_.pop_front();
    lock.unlock();
    try {
      if (!failed_.load(std::memory_order_relaxed)) work_(job, *this);
    } catch (...) {
      const std::lock_guard failed(mutex_);
      if (!failure_) failure_ = std::current_exception();
      failed_.store(true, std::memory_order_relaxed);
    }
    job = {};
    lock.lock();
    if (--unfinished_ == 0) changed_.notify_all();
  }
}

} // namespace tallowmere::bench::floors
