// The shell's worker threads: finished threads do not pile up over a long session, and a thread
// that cannot be started leaves nothing counted as running.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <system_error>
#include <thread>

#include "shell/worker_threads.h"

namespace veltumo {
namespace {

// Waits for the finished work's threads to report their end (not a time limit: the test runner's
// own timeout stops a thread that never ends).
void untilIdle(const WorkerThreads& workers) {
  while (workers.running() > 0) {
    std::this_thread::yield();
  }
}

TEST(WorkerThreads, FinishedThreadsAreJoinedWhenTheNextWorkStarts) {
  WorkerThreads workers;
  std::atomic<int> done = 0;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(workers.start([&] { ++done; }).ok());
    untilIdle(workers);
  }
  EXPECT_EQ(done, 50);
  EXPECT_LE(workers.held(), 1u) << "one thread per notification or command piles up";

  // Work that is still running is kept and counted.
  std::promise<void> letGo;
  std::shared_future<void> gate = letGo.get_future().share();
  ASSERT_TRUE(workers.start([gate] { gate.wait(); }).ok());
  ASSERT_TRUE(workers.start([] {}).ok());
  EXPECT_GE(workers.running(), 1u);
  letGo.set_value();
  workers.joinAll([] { std::this_thread::yield(); });
  EXPECT_EQ(workers.running(), 0u);
  EXPECT_EQ(workers.held(), 0u);
}

TEST(WorkerThreads, AThreadThatCannotStartIsAnErrorAndCountsForNothing) {
  bool refuse = true;
  WorkerThreads workers([&](std::function<void()> body) {
    if (refuse) {
      throw std::system_error(EAGAIN, std::generic_category());
    }
    return std::thread(std::move(body));
  });
  bool ran = false;
  const auto refused = workers.start([&] { ran = true; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), std::generic_category().message(EAGAIN));
  EXPECT_EQ(workers.running(), 0u);
  EXPECT_EQ(workers.held(), 0u);
  // Waiting for the workers at exit does not wait for the one that never started.
  workers.joinAll([] {});
  EXPECT_FALSE(ran);

  refuse = false;
  ASSERT_TRUE(workers.start([&] { ran = true; }).ok());
  workers.joinAll([] { std::this_thread::yield(); });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace veltumo
