#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "auth/AuthError.h"
#include "common/Result.h"
#include "db/PgConnection.h"
#include "db/PgPool.h"

namespace veltumo::auth {

// Borrows a connection for one auth request.
Result<PooledConnection, AuthError> acquireConnection(PgPool& pool);

namespace detail {
Result<void, AuthError> begin(PgConnection& conn);
Result<void, AuthError> commit(PgConnection& conn);
void rollback(PgConnection& conn);
}  // namespace detail

// Runs fn(conn) as one transaction under the server's own login (the auth tables are not
// reachable by the request roles). fn returns Result<T, AuthError>; an error or an exception rolls
// everything back, so a request never leaves half its writes behind.
template <typename F>
auto inTransaction(PgConnection& conn, F&& fn) -> std::invoke_result_t<F, PgConnection&> {
  using R = std::invoke_result_t<F, PgConnection&>;
  if (auto begun = detail::begin(conn); !begun) {
    return fail(std::move(begun).error());
  }
  try {
    R result = std::forward<F>(fn)(conn);
    if (!result) {
      detail::rollback(conn);
      return result;
    }
    if (auto committed = detail::commit(conn); !committed) {
      detail::rollback(conn);
      return fail(std::move(committed).error());
    }
    return result;
  } catch (...) {
    detail::rollback(conn);
    throw;
  }
}

}  // namespace veltumo::auth
