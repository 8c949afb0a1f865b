#include <gtest/gtest.h>

#include "auth/RateLimiter.h"

namespace veltumo::auth {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiterTest, EachKeyGetsItsLimitPerWindow) {
  RateLimiter limiter(2, 3600s);
  const auto start = RateLimiter::Clock::time_point{} + 10h;
  EXPECT_TRUE(limiter.tryAcquire("ana@example.com", start));
  EXPECT_TRUE(limiter.tryAcquire("ana@example.com", start + 1s));
  EXPECT_FALSE(limiter.tryAcquire("ana@example.com", start + 2s));
  EXPECT_FALSE(limiter.tryAcquire("ana@example.com", start + 3599s))
      << "refused attempts do not count, but the window has not passed";
  EXPECT_TRUE(limiter.tryAcquire("bea@example.com", start + 2s)) << "keys are counted apart";
  EXPECT_TRUE(limiter.tryAcquire("ana@example.com", start + 3600s))
      << "the first event has left the window";
  EXPECT_FALSE(limiter.tryAcquire("ana@example.com", start + 3600s));
  EXPECT_TRUE(limiter.tryAcquire("ana@example.com", start + 3601s));
}

TEST(RateLimiterTest, ZeroLimitTurnsLimitingOff) {
  RateLimiter limiter(0, 3600s);
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(limiter.tryAcquire("key"));
  }
}

}  // namespace
}  // namespace veltumo::auth
