#pragma once

#include <chrono>
#include <string>

#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo::auth {

// Counts events per key in a sliding window. The count lives in PostgreSQL
// (auth.take_rate_slot), so every server process on one database shares it and a restart
// forgets nothing. A limit of 0 or less turns it off.
class RateLimiter {
 public:
  // `bucket` names the limit in the shared table; two limiters never share a bucket.
  RateLimiter(std::string bucket, int limit, std::chrono::seconds window);

  // Records one event for key and answers true, or answers false (recording nothing) when key
  // already had `limit` events within the window. Inside an open transaction the event is
  // recorded only if that transaction commits.
  Result<bool, PgError> tryAcquire(PgConnection& conn, const std::string& key) const;

 private:
  std::string bucket_;
  int limit_;
  std::chrono::seconds window_;
};

}  // namespace veltumo::auth
