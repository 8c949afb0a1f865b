#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veltumo::auth {

// Counts events per key in a sliding window, in this process's memory only: several server
// instances each count on their own, and a restart forgets. A limit of 0 or less turns it off.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(int limit, std::chrono::seconds window);

  // Records one event for key and answers true, or answers false (recording nothing) when key
  // already had `limit` events within the window.
  bool tryAcquire(const std::string& key, Clock::time_point now = Clock::now());

 private:
  void pruneLocked(Clock::time_point now);

  const int limit_;
  const std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
  std::size_t callsSincePrune_ = 0;
};

}  // namespace veltumo::auth
