#include "shell/worker_threads.h"

#include <system_error>
#include <utility>

namespace veltumo {

WorkerThreads::WorkerThreads()
    : WorkerThreads([](std::function<void()> body) { return std::thread(std::move(body)); }) {}

WorkerThreads::WorkerThreads(Starter starter) : starter_(std::move(starter)) {}

WorkerThreads::~WorkerThreads() {
  joinAll([] { std::this_thread::yield(); });
}

Status WorkerThreads::start(std::function<void()> work) {
  std::lock_guard<std::mutex> hold(mutex_);
  joinFinished();
  const unsigned long id = nextId_++;
  // The thread reports its end under the lock, so it cannot finish before it is recorded here.
  auto body = [this, id, work = std::move(work)] {
    work();
    std::lock_guard<std::mutex> ended(mutex_);
    finished_.push_back(id);
  };
  try {
    threads_.emplace(id, starter_(std::move(body)));
  } catch (const std::system_error& error) {
    return Err(error.code().message());
  }
  return Ok();
}

std::size_t WorkerThreads::running() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return threads_.size() - finished_.size();
}

std::size_t WorkerThreads::held() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return threads_.size();
}

void WorkerThreads::joinAll(const std::function<void()>& serve) {
  while (running() > 0) {
    serve();
  }
  std::lock_guard<std::mutex> hold(mutex_);
  joinFinished();
}

void WorkerThreads::joinFinished() {
  for (const unsigned long id : finished_) {
    // Its work is done and it has let go of the lock: the join returns at once.
    auto thread = threads_.find(id);
    thread->second.join();
    threads_.erase(thread);
  }
  finished_.clear();
}

}  // namespace veltumo
