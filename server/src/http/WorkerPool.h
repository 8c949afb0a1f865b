#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veltumo {

// The threads that run request handlers (which block on the database), behind a queue of
// bounded length: when it is full a job is refused at once, so a burst turns into quick "busy"
// answers instead of an ever longer wait.
class WorkerPool {
 public:
  WorkerPool(std::size_t threads, std::size_t maxQueued);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Queues the job; false (and the job dropped) when the queue is full or the pool stopped.
  bool trySubmit(std::function<void()> job);

  // Lets running jobs finish, drops queued ones and joins the threads. Idempotent.
  void stop();

 private:
  void work();

  const std::size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace veltumo
