/*
 * Turns a PostgreSQL error into the HTTP error a REST client receives. Connection failures and the
 * cancelled statement 57014 are answered first with texts of their own. Whatever remains gets a
 * status from its SQLSTATE, while the database's message, detail and hint are passed on unchanged.
 */
#include "rest/PgErrorStatus.h"

#include <string>
#include <string_view>

#include "db/DatabaseFailure.h"
#include "db/RequestTransaction.h"

namespace veltumo::rest {
namespace {

// Full codes are tested before two-character classes, so the order of the checks matters: 53400
// gives 500 although class 53 gives 503, and 25006 gives 405 although class 25 gives 500.
int statusFor(std::string_view code, bool authenticated) {
  if (code.empty()) {
    return 503;  // no answer from the database at all
  }
  const auto starts = [&](std::string_view prefix) {
    return code.substr(0, prefix.size()) == prefix;
  };
  if (code == "42501") {
    return authenticated ? 403 : 401;
  }
  if (code == "23503" || code == "23505") {
    return 409;
  }
  if (code == "25006") {
    return 405;
  }
  if (code == "42883" || code == "42P01") {
    return 404;
  }
  if (code == "P0001") {
    return 400;
  }
  if (code == "53400") {
    return 500;
  }
  if (starts("08") || starts("53")) {
    return 503;
  }
  if (starts("0L") || starts("0P") || starts("28")) {
    return 403;
  }
  // 42P17 has to be matched here, because the class 42 test further down would answer it with 400.
  if (starts("P0") || starts("XX") || starts("09") || starts("25") || starts("2D") ||
      starts("38") || starts("39") || starts("3B") || starts("40") || starts("54") ||
      starts("55") || starts("57") || starts("58") || starts("F0") || starts("HV") ||
      starts("42P17")) {
    return 500;
  }
  if (starts("22") || starts("23") || starts("42")) {
    return 400;
  }
  return 400;
}

}  // namespace

HttpError httpErrorFromPg(const PgError& error, bool authenticated) {
  if (isConnectionFailure(error)) {
    return databaseUnavailable(error, "running a data request");
  }
  if (error.sqlstate == "57014") {
    return HttpError{500, error.sqlstate, error.message,
                     "A statement of one request may run for at most " +
                         std::to_string(kRequestStatementTimeoutMs / 1000) + " s",
                     "Narrow the filters, or read in pages with limit and offset"};
  }
  return HttpError{statusFor(error.sqlstate, authenticated), error.sqlstate, error.message,
                   error.detail, error.hint};
}

}  // namespace veltumo::rest
