#pragma once

#include "platform/posix/file_descriptor.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace tallowmere::bench::floors {

// One folder to work on: the folder read, and the folder written to where there is one.
struct FolderJob {
  FileDescriptor from;
  FileDescriptor to;
};

// Works through a tree folder by folder on a fixed number of threads: each job may add the
// folders it finds. Ends when every job is done; the first failure is thrown from run.
class FolderJobs {
public:
  using Work = std::function<void(FolderJob&, FolderJobs&)>;

  static void run(FolderJob first, unsigned threads, const Work& work);
  void add(FolderJob job);

private:
  explicit FolderJobs(const Work& work) : work_(work) {}
  void serve();

  const Work& work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<FolderJob> queued_;
  std::size_t unfinished_ = 0; // queued or running
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false}; // later jobs are dropped once one failed
};

} // namespace tallowmere::bench::floors
