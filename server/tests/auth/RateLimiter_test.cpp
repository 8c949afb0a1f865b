/*
 * Checks a rate limiter whose counts live in PostgreSQL, so that separate connections share them.
 * The suite creates one database for its tests; they stay apart by giving each limiter its own
 * name. Every attempt goes through take, which reduces the limiter's result to granted or not.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "auth/RateLimiter.h"
#include "core/TestCluster.h"

namespace veltumo::auth {
namespace {

using namespace std::chrono_literals;

class RateLimiterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { conninfo_ = testing::TestCluster::instance().createDatabase(); }

  static PgConnection connect() {
    auto conn = PgConnection::connect(conninfo_);
    EXPECT_TRUE(conn) << conn.error().message;
    return std::move(conn).value();
  }

  // A database error is reported as a test failure and then counts as a refusal, so callers can
  // treat the result as a plain bool.
  static bool take(const RateLimiter& limiter, PgConnection& conn, const std::string& key) {
    auto taken = limiter.tryAcquire(conn, key);
    EXPECT_TRUE(taken) << taken.error().message;
    return taken && *taken;
  }

  static inline std::string conninfo_;
};

TEST_F(RateLimiterTest, EachKeyGetsItsLimitPerWindowAcrossConnections) {
  // Two connections stand for two server processes on one database.
  PgConnection first = connect();
  PgConnection second = connect();
  // The window of an hour is far longer than the test runs, so no event expires unless the test
  // changes its time.
  const RateLimiter limiter("test_window", 2, 3600s);
  EXPECT_TRUE(take(limiter, first, "ana@example.com"));
  EXPECT_TRUE(take(limiter, second, "ana@example.com"));
  EXPECT_FALSE(take(limiter, first, "ana@example.com")) << "the count is shared";
  EXPECT_FALSE(take(limiter, second, "ana@example.com")) << "refused attempts do not count";
  EXPECT_TRUE(take(limiter, first, "bea@example.com")) << "keys are counted apart";
  EXPECT_TRUE(take(RateLimiter("test_other", 2, 3600s), first, "ana@example.com"))
      << "limits are counted apart";

  // The oldest event leaves the window.
  ASSERT_TRUE(first.exec(
      "update auth.rate_limit_hits set expires_at = clock_timestamp() - interval '1 second' "
      "where ctid = (select ctid from auth.rate_limit_hits where bucket = 'test_window' "
      "and key = 'ana@example.com' order by expires_at limit 1)"));
  // One of the two stored events has expired, so one still counts: this attempt makes it two and
  // the next is refused. Had the refused attempts above been stored, three would still count and
  // this one would fail as well.
  EXPECT_TRUE(take(limiter, second, "ana@example.com"));
  EXPECT_FALSE(take(limiter, first, "ana@example.com"));
}

// Four threads make five attempts each, 20 in all, against a limit of 5. The total must be exactly
// 5: more would mean that two attempts saw the same count, fewer that a free place was refused.
TEST_F(RateLimiterTest, ConcurrentAttemptsNeverPassTheLimit) {
  constexpr int kLimit = 5;
  const RateLimiter limiter("test_race", kLimit, 3600s);
  std::atomic<int> granted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Each thread opens its own connection, so the attempts meet in the database and not in one
      // client.
      PgConnection conn = connect();
      for (int i = 0; i < 5; ++i) {
        granted += take(limiter, conn, "race") ? 1 : 0;
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(granted.load(), kLimit);
}

// A limit of 0 means no limit, not that each attempt is refused.
TEST_F(RateLimiterTest, ZeroLimitTurnsLimitingOff) {
  PgConnection conn = connect();
  const RateLimiter limiter("test_off", 0, 3600s);
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(take(limiter, conn, "key"));
  }
}

}  // namespace
}  // namespace veltumo::auth
