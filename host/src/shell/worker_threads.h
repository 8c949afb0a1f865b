// Threads for work that must not hold the UI thread (commands that wait on the network, the
// desktop or a notification server). Each piece of work gets a thread of its own, because some
// wait a long time (a portal dialog, a slow download) and must not hold up the others; a
// finished thread is joined when the next work starts, so threads do not pile up over a long
// session.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/result.h"

namespace veltumo {

class WorkerThreads {
 public:
  // Starts a thread running `body`; may throw std::system_error like std::thread.
  using Starter = std::function<std::thread(std::function<void()> body)>;

  WorkerThreads();
  explicit WorkerThreads(Starter starter);
  // Joins every thread: call joinAll first when work may wait for the calling thread.
  ~WorkerThreads();

  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Runs `work` on a new thread. Fails with the system's text when no thread can be started;
  // the work is then not run.
  Status start(std::function<void()> work);

  // Work started and not finished yet.
  std::size_t running() const;
  // Threads not joined yet (running, or finished since the last start).
  std::size_t held() const;

  // Waits until all work has finished, calling `serve` while it waits (the UI thread keeps
  // serving work that waits for it), then joins every thread.
  void joinAll(const std::function<void()>& serve);

 private:
  // Joins the threads whose work has finished; the lock is held.
  void joinFinished();

  Starter starter_;
  mutable std::mutex mutex_;
  std::map<unsigned long, std::thread> threads_;
  std::vector<unsigned long> finished_;
  unsigned long nextId_ = 0;
};

}  // namespace veltumo
