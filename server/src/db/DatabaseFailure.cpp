/*
 * Turns database errors into HTTP errors: databaseFailure sends connection failures to
 * databaseUnavailable for a 503 and answers the rest with a 500, while the database's own message
 * goes only to the log.
 */
#include "db/DatabaseFailure.h"

#include <string>

#include "common/Log.h"

namespace veltumo {

bool isConnectionFailure(const PgError& error) {
  // An empty SQLSTATE counts as a connection failure, because the server sends one with its
  // errors.
  return error.connectionBroken || error.sqlstate.empty() || error.sqlstate.starts_with("08") ||
         error.sqlstate == "57P01" || error.sqlstate == "57P02" || error.sqlstate == "57P03";
}

HttpError databaseUnavailable(const PgError& error, std::string_view doing) {
  logWarn("database unreachable while " + std::string(doing) + ": " + error.message);
  return HttpError{503, "PGRST000", "Database connection error", "", ""};
}

HttpError databaseFailure(const PgError& error, std::string_view doing) {
  if (isConnectionFailure(error)) {
    return databaseUnavailable(error, doing);
  }
  logError("database error while " + std::string(doing) + ": " + error.sqlstate + " " +
           error.message);
  return HttpError{500, error.sqlstate, "Database error", "", ""};
}

}  // namespace veltumo
