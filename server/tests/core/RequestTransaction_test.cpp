/*
 * Checks withRequestTransaction, which runs a handler in one transaction under a request role and
 * its claims, against a real database. The suite creates one migrated database with a notes table,
 * and each test opens a new connection and empties that table, so row counts start at zero. After
 * a call the tests go on using the same connection outside the handler, to see what was committed
 * and whether the role, claims or time limit are still set.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/TestCluster.h"
#include "db/RequestTransaction.h"

namespace veltumo {
namespace {

class RequestTransactionTest : public ::testing::Test {
 protected:
  // Runs once, before the first test. authenticated also needs usage on the sequence, because the
  // serial default calls nextval and the insert would be refused without it. No grant is made for
  // anon, which the last test relies on.
  static void SetUpTestSuite() {
    conninfo_ = testing::TestCluster::instance().createDatabase();
    auto conn = PgConnection::connect(conninfo_);
    ASSERT_TRUE(conn) << conn.error().message;
    auto made = conn->execScript(
        "create table public.notes (id serial primary key, body text not null);"
        "grant select, insert on public.notes to authenticated;"
        "grant usage on sequence public.notes_id_seq to authenticated;");
    ASSERT_TRUE(made) << made.error().message;
  }

  void SetUp() override {
    auto conn = PgConnection::connect(conninfo_);
    ASSERT_TRUE(conn) << conn.error().message;
    conn_.emplace(std::move(conn).value());
    ASSERT_TRUE(conn_->exec("truncate public.notes"));
  }

  // Counts outside the handler's transaction, so rolled back rows are not seen. A failed query
  // gives -1, which cannot pass for an expected count of 0 or 1.
  long noteCount() {
    auto count = conn_->exec("select count(*) from public.notes");
    return count ? std::stol(count->value(0, 0).value_or("-1")) : -1;
  }

  // Static because SetUpTestSuite fills it before any fixture object exists.
  static inline std::string conninfo_;
  std::optional<PgConnection> conn_;
};

TEST_F(RequestTransactionTest, OnlyTheThreeRequestRolesAreAccepted) {
  struct Case {
    std::string role;
    bool accepted;
  };
  // The match is exact: upper case, a trailing space and the empty text are refused just like a
  // real role outside the three.
  const Case cases[] = {
      {"anon", true},
      {"authenticated", true},
      {"service_role", true},
      {"postgres", false},
      {"ANON", false},
      {"", false},
      {"anon; drop table public.notes", false},
      {"authenticated ", false},
  };
  for (const auto& c : cases) {
    bool ran = false;
    auto result = withRequestTransaction(*conn_, c.role, "{}", [&](PgConnection& db) {
      ran = true;
      return db.exec("select current_user");
    });
    EXPECT_EQ(result.has_value(), c.accepted) << "role '" << c.role << "'";
    // A refused role has to be turned away before the handler is called, so ran must equal
    // accepted.
    EXPECT_EQ(ran, c.accepted) << "role '" << c.role << "'";
    if (c.accepted) {
      EXPECT_EQ(result->value(0, 0), c.role);
    }
    EXPECT_FALSE(conn_->inTransaction());
  }
  // Had the drop table text been executed, the count would fail and give -1.
  EXPECT_GE(noteCount(), 0) << "the table survived every role text";
}

TEST_F(RequestTransactionTest, ClaimsAndRoleHoldInsideAndEndWithTheTransaction) {
  const std::string claims =
      R"({"sub":"8a6f1d0e-2b7c-4c1e-9d3f-0a1b2c3d4e5f","role":"authenticated"})";
  auto inside = withRequestTransaction(*conn_, "authenticated", claims, [](PgConnection& db) {
    return db.exec(
        "select auth.uid()::text, auth.role(), current_user, current_setting('statement_timeout')");
  });
  ASSERT_TRUE(inside) << inside.error().message;
  // The id equals sub from the claims, while current_user shows the database role in force; the
  // query needs both to be set before the handler runs.
  EXPECT_EQ(inside->value(0, 0), "8a6f1d0e-2b7c-4c1e-9d3f-0a1b2c3d4e5f");
  EXPECT_EQ(inside->value(0, 1), "authenticated");
  EXPECT_EQ(inside->value(0, 2), "authenticated");
  EXPECT_EQ(inside->value(0, 3), "15s") << "no request statement runs without a time limit";

  auto after = conn_->exec(
      "select auth.uid()::text, current_user, current_setting('statement_timeout')");
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->value(0, 0).has_value()) << "claims must not leak to the next request";
  EXPECT_NE(after->value(0, 1), "authenticated");
  // PostgreSQL shows 0 when no statement timeout is set.
  EXPECT_EQ(after->value(0, 2), "0") << "the limit belongs to the request, not the connection";
}

TEST_F(RequestTransactionTest, EveryKindOfFailureRollsBackTheWholeRequest) {
  auto insert = [](PgConnection& db) {
    return db.exec("insert into public.notes (body) values ('kept only on commit')");
  };

  // The handler reports an error after writing.
  auto failed = withRequestTransaction(
      *conn_, "authenticated", "{}", [&](PgConnection& db) -> Result<int, PgError> {
        if (auto done = insert(db); !done) {
          return fail(std::move(done).error());
        }
        // Reached only after the insert worked, so there is a row to roll back.
        return fail(PgError{"P0001", "handler refused", "", "", false});
      });
  EXPECT_FALSE(failed);
  EXPECT_EQ(noteCount(), 0);

  // The handler throws after writing.
  EXPECT_THROW(withRequestTransaction(*conn_, "authenticated", "{}",
                                      [&](PgConnection& db) -> Result<int, PgError> {
                                        (void)insert(db);
                                        // The exception has to reach the caller, with the
                                        // transaction closed on the way; otherwise the next use of
                                        // this connection would still be inside it.
                                        throw std::runtime_error("boom");
                                      }),
               std::runtime_error);
  EXPECT_EQ(noteCount(), 0);
  EXPECT_FALSE(conn_->inTransaction());

  // The handler swallows a failed statement and claims success: the commit must not pass.
  auto swallowed = withRequestTransaction(*conn_, "authenticated", "{}",
                                          [&](PgConnection& db) -> Result<int, PgError> {
                                            (void)insert(db);
                                            (void)db.exec("select 1/0");
                                            // The division by zero leaves the transaction aborted,
                                            // and PostgreSQL answers a commit in that state with a
                                            // rollback instead of an error. The result must
                                            // therefore be a failure although the handler returned
                                            // a value.
                                            return 1;
                                          });
  EXPECT_FALSE(swallowed);
  EXPECT_EQ(noteCount(), 0);

  // Success commits.
  auto ok = withRequestTransaction(*conn_, "authenticated", "{}", insert);
  ASSERT_TRUE(ok) << ok.error().message;
  // The same insert now stays, which shows that the zeros above came from rollbacks and not from
  // an insert that did nothing.
  EXPECT_EQ(noteCount(), 1);
}

TEST_F(RequestTransactionTest, RequestRolesCannotReachWhatTheyWereNotGranted) {
  auto anonWrite = withRequestTransaction(*conn_, "anon", "{}", [](PgConnection& db) {
    return db.exec("insert into public.notes (body) values ('x')");
  });
  ASSERT_FALSE(anonWrite);
  // 42501 is PostgreSQL's insufficient_privilege. anon is an accepted role, so this refusal comes
  // from the database's grants and not from the role check.
  EXPECT_EQ(anonWrite.error().sqlstate, "42501");
  EXPECT_EQ(noteCount(), 0);
}

}  // namespace
}  // namespace veltumo
