#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/TestCluster.h"
#include "db/DatabaseFailure.h"
#include "db/PgPool.h"

namespace veltumo {
namespace {

// Connections that die while idle in the pool (a database restart, a killed backend) are
// replaced when next borrowed: the next request works instead of failing on a dead socket.
TEST(PgPoolTest, IdleConnectionsThatDiedAreReplaced) {
  const std::string conninfo = testing::TestCluster::instance().createDatabase();
  PgPool pool(conninfo, 2);
  std::string firstBackend;
  {
    auto a = pool.acquire();
    auto b = pool.acquire();
    ASSERT_TRUE(a && b);
    auto pid = a->get().exec("select pg_backend_pid()::text");
    ASSERT_TRUE(pid);
    firstBackend = pid->value(0, 0).value_or("");
  }
  auto admin = PgConnection::connect(conninfo);
  ASSERT_TRUE(admin) << admin.error().message;
  auto killed = admin->exec(
      "select count(pg_terminate_backend(pid)) from pg_stat_activity "
      "where datname = current_database() and pid <> pg_backend_pid()");
  ASSERT_TRUE(killed) << killed.error().message;
  ASSERT_EQ(killed->value(0, 0), "2");
  // pg_terminate_backend only asks; wait until both backends are gone.
  for (int i = 0; i < 200; ++i) {
    auto left = admin->exec(
        "select count(*) from pg_stat_activity "
        "where datname = current_database() and pid <> pg_backend_pid()");
    ASSERT_TRUE(left);
    if (left->value(0, 0) == "0") {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }

  for (int i = 0; i < 2; ++i) {
    auto conn = pool.acquire();
    ASSERT_TRUE(conn) << conn.error().message;
    auto answered = conn->get().exec("select pg_backend_pid()::text");
    ASSERT_TRUE(answered) << "borrow " << i << ": " << answered.error().message;
    EXPECT_NE(answered->value(0, 0), firstBackend);
  }
  EXPECT_TRUE(pool.ping());
}

// While the database cannot be reached, borrowing fails with a connection failure, which
// callers answer as 503 without the driver's text.
TEST(PgPoolTest, AnUnreachableDatabaseIsAConnectionFailure) {
  PgPool pool("host=/nonexistent-socket-dir dbname=veltumo", 2);
  auto conn = pool.acquire(std::chrono::milliseconds(500));
  ASSERT_FALSE(conn);
  EXPECT_TRUE(isConnectionFailure(conn.error()));
  const HttpError answer = databaseUnavailable(conn.error(), "testing");
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.code, "PGRST000");
  EXPECT_EQ(answer.message.find("nonexistent"), std::string::npos);
  EXPECT_TRUE(answer.details.empty());
  EXPECT_FALSE(pool.ping());
}

}  // namespace
}  // namespace veltumo
