/*
 * Exercises applyMigrations on real PostgreSQL databases that start without any migrations. Each
 * test makes its own database through emptyDatabase, applies a list of scripts, and reads the
 * outcome back with column or from the returned names. The runs and the checks share one
 * connection, so a transaction left open by a failed run would disturb the queries after it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/TestCluster.h"
#include "db/Migrations.h"

namespace veltumo {
namespace {

// A failed query is recorded as a test failure without stopping the test: the loop condition
// checks result again, so the caller gets an empty vector. The first field of each row is read,
// and an SQL null becomes the text NULL.
std::vector<std::string> column(PgConnection& conn, const std::string& sql) {
  std::vector<std::string> values;
  auto result = conn.exec(sql);
  EXPECT_TRUE(result) << (result ? "" : result.error().message);
  for (int row = 0; result && row < result->rows(); ++row) {
    values.push_back(result->value(row, 0).value_or("NULL"));
  }
  return values;
}

// Contents::Empty clones template0 instead of the migrated template, so nothing is recorded as
// applied yet.
PgConnection emptyDatabase() {
  auto conn = PgConnection::connect(
      testing::TestCluster::instance().createDatabase(testing::TestCluster::Contents::Empty));
  EXPECT_TRUE(conn) << conn.error().message;
  return std::move(conn).value();
}

TEST(MigrationsTest, AppliedInNameOrderEachOnceAndRecorded) {
  PgConnection conn = emptyDatabase();
  // Given out of order: each step depends on the one before it by name.
  const std::vector<Migration> migrations = {
      {"003_third.sql", "insert into steps values (3);"},
      {"001_first.sql", "create table steps (n int); insert into steps values (1);"},
      {"002_second.sql", "insert into steps values (2); insert into steps values (22);"},
  };
  auto first = applyMigrations(conn, migrations);
  ASSERT_TRUE(first) << first.error();
  // 003 is given first yet reported last. Run in the given order, its insert would hit a missing
  // steps table.
  EXPECT_EQ(*first, (std::vector<std::string>{"001_first.sql", "002_second.sql", "003_third.sql"}));
  // 2 and 22 come from one file, so a script with several statements has to run whole.
  EXPECT_EQ(column(conn, "select n::text from steps"),
            (std::vector<std::string>{"1", "2", "22", "3"}));

  // Running 001 again would fail on the existing table, and repeated inserts would raise the count
  // above 4.
  auto again = applyMigrations(conn, migrations);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(column(conn, "select count(*)::text from steps"), std::vector<std::string>{"4"});

  // A later file is picked up alone.
  auto withNew = migrations;
  withNew.push_back({"004_fourth.sql", "insert into steps values (4);"});
  auto next = applyMigrations(conn, withNew);
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(*next, std::vector<std::string>{"004_fourth.sql"});
  EXPECT_EQ(column(conn, "select name from veltumo_meta.schema_migrations order by name"),
            (std::vector<std::string>{"001_first.sql", "002_second.sql", "003_third.sql",
                                      "004_fourth.sql"}));
}

TEST(MigrationsTest, AFailingMigrationLeavesNothingBehindAndStopsTheRun) {
  PgConnection conn = emptyDatabase();
  const std::vector<Migration> migrations = {
      {"001_ok.sql", "create table kept (n int);"},
      {"002_broken.sql", "create table half_done (n int); select no_such_function();"},
      {"003_after.sql", "create table never (n int);"},
  };
  // 002 creates its table before the failing call, so half_done can be absent only if the whole
  // file is rolled back. 001 stays, since it was committed before.
  auto result = applyMigrations(conn, migrations);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("002_broken.sql"), std::string::npos) << result.error();
  EXPECT_EQ(column(conn, "select name from veltumo_meta.schema_migrations"),
            std::vector<std::string>{"001_ok.sql"});
  // string_agg folds the names into one row, so one comparison covers the kept table and both
  // missing ones.
  EXPECT_EQ(column(conn,
                   "select string_agg(table_name, ',' order by table_name) from "
                   "information_schema.tables where table_schema = 'public'"),
            std::vector<std::string>{"kept"});
  EXPECT_FALSE(conn.inTransaction());
}

TEST(MigrationsTest, TheBuiltInMigrationsApplyToAnEmptyDatabaseInFileOrder) {
  const auto& embedded = embeddedMigrations();
  ASSERT_FALSE(embedded.empty());
  EXPECT_TRUE(
      std::is_sorted(embedded.begin(), embedded.end(),
                     [](const Migration& a, const Migration& b) { return a.name < b.name; }));
  PgConnection conn = emptyDatabase();
  auto applied = applyMigrations(conn, embedded);
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_EQ(applied->size(), embedded.size());
  // to_regclass gives null for an unknown relation instead of an error, so a missing table would
  // show as NULL here.
  EXPECT_EQ(column(conn, "select to_regclass('storage.objects')::text"),
            std::vector<std::string>{"storage.objects"});
}

}  // namespace
}  // namespace veltumo
