/*
 * Brings a database up to date by running the SQL migrations it has not recorded yet, in name
 * order. One advisory lock covers the run, from before the record table is created until the
 * function returns. A migration and its record row share a transaction, so a failure leaves
 * neither, while earlier migrations stay applied and the next call goes on from the failed one.
 */
#include "db/Migrations.h"

#include <algorithm>
#include <set>

namespace veltumo {
namespace {

// Any fixed number shared by every server instance; serialises concurrent start-ups.
constexpr const char* kMigrationLockKey = "7365401977";

std::string describe(const PgError& error) {
  std::string text = error.message;
  if (!error.detail.empty()) {
    text += " (" + error.detail + ")";
  }
  if (!error.sqlstate.empty()) {
    text += " [" + error.sqlstate + "]";
  }
  return text;
}

}  // namespace

Result<std::vector<std::string>, std::string> applyMigrations(
    PgConnection& conn,
    const std::vector<Migration>& migrations) {
  if (auto locked = conn.exec("select pg_advisory_lock($1::bigint)", {kMigrationLockKey});
      !locked) {
    return fail("cannot take the migration lock: " + describe(locked.error()));
  }
  // The advisory lock belongs to the session, not to a transaction, so commit and rollback do not
  // free it; this destructor does, on every return below.
  struct Unlock {
    PgConnection& conn;
    ~Unlock() { (void)conn.exec("select pg_advisory_unlock($1::bigint)", {kMigrationLockKey}); }
  } unlock{conn};

  if (auto created = conn.execScript("create schema if not exists veltumo_meta;"
                                     "create table if not exists veltumo_meta.schema_migrations ("
                                     "  name text primary key,"
                                     "  applied_at timestamptz not null default now())");
      !created) {
    return fail("cannot create the migration record: " + describe(created.error()));
  }
  auto done = conn.exec("select name from veltumo_meta.schema_migrations");
  if (!done) {
    return fail("cannot read the migration record: " + describe(done.error()));
  }
  std::set<std::string> applied;
  for (int row = 0; row < done->rows(); ++row) {
    applied.insert(done->value(row, 0).value_or(""));
  }

  std::vector<const Migration*> ordered;
  for (const auto& migration : migrations) {
    ordered.push_back(&migration);
  }
  // Names compare as text: 10_b would run before 2_a, so numbers in names need equal width.
  std::sort(ordered.begin(), ordered.end(),
            [](const Migration* a, const Migration* b) { return a->name < b->name; });

  std::vector<std::string> appliedNow;
  for (const Migration* migration : ordered) {
    // Only the name counts: changed SQL under a recorded name does not run again.
    if (applied.count(migration->name)) {
      continue;
    }
    auto run = [&]() -> Result<void, PgError> {
      if (auto begun = conn.exec("begin"); !begun) {
        return fail(std::move(begun).error());
      }
      if (auto body = conn.execScript(migration->sql); !body) {
        return fail(std::move(body).error());
      }
      if (auto recorded = conn.exec("insert into veltumo_meta.schema_migrations (name) values ($1)",
                                    {migration->name});
          !recorded) {
        return fail(std::move(recorded).error());
      }
      auto committed = conn.exec("commit");
      if (!committed) {
        return fail(std::move(committed).error());
      }
      return {};
    };
    if (auto result = run(); !result) {
      // A failed begin leaves nothing to roll back. After a failed statement PostgreSQL rejects
      // further queries until the rollback, and that would include the unlock.
      if (conn.inTransaction()) {
        (void)conn.exec("rollback");
      }
      return fail("migration " + migration->name + " failed: " + describe(result.error()));
    }
    appliedNow.push_back(migration->name);
  }
  return appliedNow;
}

}  // namespace veltumo
