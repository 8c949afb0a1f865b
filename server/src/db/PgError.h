#pragma once

#include <string>

namespace veltumo {

// A failure reported by PostgreSQL or libpq. sqlstate is empty for client-side failures
// (no connection, bad connection string).
struct PgError {
  std::string sqlstate;
  std::string message;
  std::string detail;
  std::string hint;
  bool connectionBroken = false;  // the connection is unusable and must not be reused
};

}  // namespace veltumo
