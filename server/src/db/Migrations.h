#pragma once

#include <string>
#include <vector>

#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo {

struct Migration {
  std::string name;  // file name, e.g. "001_roles.sql"
  std::string sql;
};

// The server/sql/*.sql files built into the binary, in file-name order.
const std::vector<Migration>& embeddedMigrations();

// Applies each migration not yet recorded in veltumo_meta.schema_migrations, in name order,
// each in its own transaction together with its record. Serialised across servers sharing a
// database by an advisory lock. Returns the names applied now.
Result<std::vector<std::string>, std::string> applyMigrations(
    PgConnection& conn,
    const std::vector<Migration>& migrations);

}  // namespace veltumo
