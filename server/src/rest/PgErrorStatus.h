#pragma once

#include "common/Result.h"
#include "db/PgError.h"

namespace veltumo::rest {

// The HTTP answer for a PostgreSQL error, with the status PostgREST gives its SQLSTATE (a refused
// permission is 401 for an anonymous caller and 403 for a signed-in one).
HttpError httpErrorFromPg(const PgError& error, bool authenticated);

}  // namespace veltumo::rest
