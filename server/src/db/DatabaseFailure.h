#pragma once

#include <string_view>

#include "common/Result.h"
#include "db/PgError.h"

namespace veltumo {

// The database could not be reached or the connection died under the statement: no connection,
// a broken one, SQLSTATE class 08, or the server shutting down or still starting (57P01-57P03).
bool isConnectionFailure(const PgError& error);

// 503 "Database connection error" (PGRST000). The driver's own text goes to the log, never to
// the caller.
HttpError databaseUnavailable(const PgError& error, std::string_view doing);

// 500 with the SQLSTATE as code and a generic message, for failures a caller cannot act on
// (a failed BEGIN or COMMIT); the database's text goes to the log.
HttpError databaseFailure(const PgError& error, std::string_view doing);

}  // namespace veltumo
