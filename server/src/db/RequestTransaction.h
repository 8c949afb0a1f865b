#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/Result.h"
#include "db/DatabaseFailure.h"
#include "db/PgConnection.h"

namespace veltumo {

// The roles a request may run as. Anything else is refused before any SQL runs.
bool isRequestRole(std::string_view role);

// How long one statement of a request may run before PostgreSQL cancels it (SQLSTATE 57014). Far
// above any read the application makes, low enough that a hostile one cannot hold a backend.
inline constexpr int kRequestStatementTimeoutMs = 15000;

namespace detail {
// BEGIN; SET LOCAL ROLE <role>; set_config('request.jwt.claims', claims, true) and the statement
// timeout, local to the transaction.
Result<void, PgError> beginRequest(PgConnection& conn,
                                   std::string_view role,
                                   const std::string& claimsJson);
Result<void, PgError> commitRequest(PgConnection& conn);
void rollbackRequest(PgConnection& conn);

template <typename R>
struct ResultError;
template <typename T, typename E>
struct ResultError<Result<T, E>> {
  using type = E;
};

template <typename E>
E convertPgError(PgError error) {
  if constexpr (std::is_same_v<E, PgError>) {
    return error;
  } else if constexpr (std::is_same_v<E, HttpError>) {
    return databaseFailure(error, "running the request transaction");
  } else {
    return E(std::move(error));
  }
}
}  // namespace detail

// Runs fn(conn) in one transaction as `role` with the request's JWT claims visible to
// auth.uid()/auth.jwt(). fn returns a Result<T, E> (E is PgError, HttpError, or constructible from
// PgError); an error result or an exception rolls everything back, success commits.
template <typename F>
auto withRequestTransaction(PgConnection& conn,
                            std::string_view role,
                            const std::string& claimsJson,
                            F&& fn) -> std::invoke_result_t<F, PgConnection&> {
  using R = std::invoke_result_t<F, PgConnection&>;
  using E = typename detail::ResultError<R>::type;
  if (auto begun = detail::beginRequest(conn, role, claimsJson); !begun) {
    detail::rollbackRequest(conn);
    return fail(detail::convertPgError<E>(std::move(begun).error()));
  }
  try {
    R result = std::forward<F>(fn)(conn);
    if (!result) {
      detail::rollbackRequest(conn);
      return result;
    }
    if (auto committed = detail::commitRequest(conn); !committed) {
      detail::rollbackRequest(conn);
      return fail(detail::convertPgError<E>(std::move(committed).error()));
    }
    return result;
  } catch (...) {
    detail::rollbackRequest(conn);
    throw;
  }
}

}  // namespace veltumo
