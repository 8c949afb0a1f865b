/*
 * Opens and ends the transaction in which a request's SQL runs under one of a fixed set of roles.
 * beginRequest refuses an unlisted role before sending any SQL. If a later step of it fails, the
 * transaction can stay open, so the caller has to follow with rollbackRequest, as
 * withRequestTransaction does.
 */
#include "db/RequestTransaction.h"

#include <array>
#include <string>

namespace veltumo {
namespace {

// The statement for each allowed role; the role name in SQL never comes from the caller.
constexpr std::array<std::pair<std::string_view, const char*>, 3> kRoles = {{
    {"anon", "set local role anon"},
    {"authenticated", "set local role authenticated"},
    {"service_role", "set local role service_role"},
}};

const char* setRoleStatement(std::string_view role) {
  for (const auto& [name, statement] : kRoles) {
    if (name == role) {
      return statement;
    }
  }
  return nullptr;
}

}  // namespace

bool isRequestRole(std::string_view role) {
  return setRoleStatement(role) != nullptr;
}

namespace detail {

Result<void, PgError> beginRequest(PgConnection& conn,
                                   std::string_view role,
                                   const std::string& claimsJson) {
  const char* setRole = setRoleStatement(role);
  if (!setRole) {
    return fail(PgError{"42501", "role is not a request role", "", "", false});
  }
  if (auto begun = conn.exec("begin"); !begun) {
    return fail(std::move(begun).error());
  }
  // SET LOCAL works only inside a transaction block and ends with it, so this must follow BEGIN,
  // and the connection gets its own role back afterwards.
  if (auto switched = conn.exec(setRole); !switched) {
    return fail(std::move(switched).error());
  }
  if (auto claims = conn.exec(
          "select set_config('request.jwt.claims', $1, true), "
          "set_config('statement_timeout', $2, true)",
          {claimsJson, std::to_string(kRequestStatementTimeoutMs)});
      !claims) {
    return fail(std::move(claims).error());
  }
  return {};
}

Result<void, PgError> commitRequest(PgConnection& conn) {
  auto committed = conn.exec("commit");
  if (!committed) {
    return fail(std::move(committed).error());
  }
  // COMMIT of a transaction that already failed answers ROLLBACK without an error.
  if (committed->commandStatus() != "COMMIT") {
    return fail(PgError{"25P02", "the transaction was rolled back", "", "", false});
  }
  return {};
}

void rollbackRequest(PgConnection& conn) {
  // After a refused role or a COMMIT answered by ROLLBACK no transaction is open, and nothing is
  // sent.
  if (conn.inTransaction()) {
    (void)conn.exec("rollback");
  }
}

}  // namespace detail
}  // namespace veltumo
