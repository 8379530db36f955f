#include "platform/posix/tree_walk_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tallowmere {
namespace {

// The threads of this process, as the kernel counts them.
int threadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  return -1;
}

// Waits, within a bound, until the pool has stopped; false when it never did.
bool awaitStop(const TreeWalkPool& pool) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pool.stopped()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(TreeWalkPool, RunsEveryTaskOnceOnAtMostItsThreads) {
  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    TreeWalkPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    // Five levels of five: each task adds its children, as a folder adds its subfolders.
    constexpr int levels = 5;
    std::vector<std::atomic<int>> runs(1 + 5 + 25 + 125 + 625);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::set<unsigned> workers;
    std::function<void(unsigned, int, int)> visit = [&](unsigned worker, int index, int level) {
      ++runs[static_cast<std::size_t>(index)];
      {
        const std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
        workers.insert(worker);
      }
      if (level + 1 == levels) return;
      for (int child = 1; child <= 5; ++child)
        pool.add(
            [&, index, level, child](unsigned next) { visit(next, index * 5 + child, level + 1); });
    };
    pool.run([&](unsigned worker) { visit(worker, 0, 0); });
    for (std::size_t i = 0; i < runs.size(); ++i)
      EXPECT_EQ(runs[i].load(), 1) << "task " << i;
    EXPECT_LE(seen.size(), threads);
    EXPECT_EQ(seen.size(), workers.size());
    for (const unsigned worker : workers)
      EXPECT_LT(worker, threads);
    if (threads == 1) {
      EXPECT_TRUE(seen.contains(std::this_thread::get_id()));
    }
  }
}

TEST(TreeWalkPool, WorkWithoutMoreTasksStartsNoThread) {
  const int before = threadCount();
  ASSERT_GT(before, 0);
  TreeWalkPool pool(8);
  int during = 0;
  std::thread::id ranOn;
  pool.run([&](unsigned worker) {
    EXPECT_EQ(worker, 0u);
    ranOn = std::this_thread::get_id();
    during = threadCount();
  });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(during, before);
}

TEST(TreeWalkPool, TheFirstFailureStopsTheRestAndIsTheOneRethrown) {
  constexpr unsigned threads = 4;
  TreeWalkPool pool(threads);
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
  std::atomic<bool> neverStopped{false};
  const auto child = [&](unsigned) {
    // The fourth to start fails while the other three run; they fail too once they see it.
    if (started.fetch_add(1) == threads - 1) throw std::runtime_error("first");
    if (!awaitStop(pool)) neverStopped = true;
    ++ended;
    throw std::runtime_error("later");
  };
  try {
    pool.run([&](unsigned) {
      for (int i = 0; i < 100; ++i)
        pool.add(child);
    });
    ADD_FAILURE() << "no failure came through";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "first");
  }
  EXPECT_FALSE(neverStopped) << "a task never learnt of the failure";
  EXPECT_EQ(started.load(), static_cast<int>(threads)) << "tasks started after the failure";
  EXPECT_EQ(ended.load(), static_cast<int>(threads) - 1) << "run returned while tasks ran";
  EXPECT_TRUE(pool.stopped());
}

TEST(TreeWalkPool, AutomaticallyAsManyAsTheCoresUpToEight) {
  const unsigned automatic = TreeWalkPool::automaticThreads();
  EXPECT_GE(automatic, 1u);
  EXPECT_LE(automatic, 8u);
  EXPECT_LE(automatic, std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(TreeWalkPool().threads(), automatic);
}

} // namespace
} // namespace tallowmere
