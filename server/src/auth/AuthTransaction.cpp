/*
 * Turns connection and transaction steps of the database layer into auth results, so a PgError
 * becomes an AuthError naming the step that failed.
 */
#include "auth/AuthTransaction.h"

namespace veltumo::auth {

Result<PooledConnection, AuthError> acquireConnection(PgPool& pool) {
  auto conn = pool.acquire();
  if (!conn) {
    return fail(databaseError(conn.error(), "connecting"));
  }
  return std::move(conn).value();
}

namespace detail {

Result<void, AuthError> begin(PgConnection& conn) {
  if (auto r = conn.exec("begin"); !r) {
    return fail(databaseError(r.error(), "starting a transaction"));
  }
  return {};
}

Result<void, AuthError> commit(PgConnection& conn) {
  if (auto r = conn.exec("commit"); !r) {
    return fail(databaseError(r.error(), "committing"));
  }
  return {};
}

// The outcome is dropped because inTransaction calls this with an error or exception already in
// hand, which is what its caller receives.
void rollback(PgConnection& conn) {
  (void)conn.exec("rollback");
}

}  // namespace detail
}  // namespace veltumo::auth
