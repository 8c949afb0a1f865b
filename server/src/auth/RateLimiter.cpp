/*
 * Asks a PostgreSQL function for a slot under the limiter's bucket and the caller's key, skipping
 * the database when the limit is off.
 */
#include "auth/RateLimiter.h"

namespace veltumo::auth {

RateLimiter::RateLimiter(std::string bucket, int limit, std::chrono::seconds window)
    : bucket_(std::move(bucket)), limit_(limit), window_(window) {}

Result<bool, PgError> RateLimiter::tryAcquire(PgConnection& conn, const std::string& key) const {
  if (limit_ <= 0) {
    return true;
  }
  auto taken = conn.exec("select auth.take_rate_slot($1, $2, $3::integer, $4::integer)",
                         {bucket_, key, std::to_string(limit_), std::to_string(window_.count())});
  if (!taken) {
    return fail(std::move(taken).error());
  }
  // PostgreSQL writes a boolean as "t" or "f"; a null counts as refused.
  return taken->value(0, 0).value_or("f") == "t";
}

}  // namespace veltumo::auth
