#include "auth/RateLimiter.h"

namespace veltumo::auth {

RateLimiter::RateLimiter(int limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

bool RateLimiter::tryAcquire(const std::string& key, Clock::time_point now) {
  if (limit_ <= 0) {
    return true;
  }
  std::lock_guard lock(mutex_);
  if (++callsSincePrune_ >= 1024) {
    pruneLocked(now);
  }
  auto& times = events_[key];
  while (!times.empty() && now - times.front() >= window_) {
    times.pop_front();
  }
  if (times.size() >= static_cast<std::size_t>(limit_)) {
    return false;
  }
  times.push_back(now);
  return true;
}

void RateLimiter::pruneLocked(Clock::time_point now) {
  callsSincePrune_ = 0;
  for (auto it = events_.begin(); it != events_.end();) {
    if (it->second.empty() || now - it->second.back() >= window_) {
      it = events_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace veltumo::auth
