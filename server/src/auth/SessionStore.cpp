/*
 * Keeps sessions and their refresh tokens in PostgreSQL: a sign-in creates a session with its
 * first token, and each refresh revokes the token used and issues another for the same session.
 * Tokens are looked up by their SHA-256, so the raw value exists only in the grant returned to the
 * caller. Functions that run several statements neither begin nor commit, so the caller's
 * transaction decides whether they take effect together.
 */
#include "auth/SessionStore.h"

#include <ctime>

#include "auth/SecureToken.h"

namespace veltumo::auth {
namespace {

// The raw token is returned because it cannot be recovered from the stored hash later.
Result<std::string, PgError> insertRefreshToken(PgConnection& conn,
                                                const std::string& sessionId,
                                                const std::string& userId) {
  std::string token = randomToken();
  auto r = conn.exec(
      "insert into auth.refresh_tokens (token_hash, session_id, user_id) "
      "values ($1, $2::uuid, $3::uuid)",
      {sha256Hex(token), sessionId, userId});
  if (!r) {
    return fail(std::move(r).error());
  }
  return token;
}

}  // namespace

Result<SessionGrant, PgError> createSession(PgConnection& conn,
                                            const std::string& userId,
                                            const std::string& method) {
  SessionGrant grant;
  grant.userId = userId;
  // Builds an array holding one object, such as [{"method":"password","timestamp":1700000000}],
  // with the time in Unix seconds.
  grant.amr = nlohmann::json::array(
      {{{"method", method}, {"timestamp", static_cast<std::int64_t>(std::time(nullptr))}}});
  auto session = conn.exec(
      "insert into auth.sessions (user_id, amr) values ($1::uuid, $2::jsonb) returning id::text",
      {userId, grant.amr.dump()});
  if (!session) {
    return fail(std::move(session).error());
  }
  grant.sessionId = session->value(0, 0).value_or("");
  // The session row has to come first, since the token row carries the id that the insert
  // returned.
  auto token = insertRefreshToken(conn, grant.sessionId, userId);
  if (!token) {
    return fail(std::move(token).error());
  }
  grant.refreshToken = std::move(token).value();
  auto signedIn = conn.exec(
      "update auth.users set last_sign_in_at = now(), updated_at = now() where id = $1::uuid",
      {userId});
  if (!signedIn) {
    return fail(std::move(signedIn).error());
  }
  return grant;
}

// The row lock lasts until the surrounding transaction ends, so the caller must hold one open for
// it to cover both the read and the revocation. Without a transaction, a failure after the
// revocation would also leave the client with no working token.
Result<SessionGrant, AuthError> rotateRefreshToken(PgConnection& conn,
                                                   const std::string& refreshToken) {
  // The row lock makes two concurrent uses of one token see each other: the second one finds
  // it revoked.
  auto r = conn.exec(
      "select t.id, t.revoked, t.session_id::text, t.user_id::text, s.aal, s.amr::text "
      "from auth.refresh_tokens t join auth.sessions s on s.id = t.session_id "
      "where t.token_hash = $1 for update of t",
      {sha256Hex(refreshToken)});
  if (!r) {
    return fail(databaseError(r.error(), "reading the refresh token"));
  }
  if (r->rows() == 0) {
    return fail(AuthError{400, "refresh_token_not_found",
                          "Invalid Refresh Token: Refresh Token Not Found"});
  }
  // Reuse gets its own error code, apart from the unknown-token case, so callers can tell the two
  // apart.
  if (r->value(0, 1).value_or("f") == "t") {
    return fail(
        AuthError{400, kRefreshTokenAlreadyUsed, "Invalid Refresh Token: Already Used"});
  }
  SessionGrant grant;
  grant.sessionId = r->value(0, 2).value_or("");
  grant.userId = r->value(0, 3).value_or("");
  // The assurance level and sign-in methods are carried over from the session unchanged; a refresh
  // does not count as a new sign-in.
  grant.aal = r->value(0, 4).value_or("aal1");
  // A null column gives an empty array, and text that cannot be parsed gives a discarded value
  // instead of an exception.
  grant.amr = nlohmann::json::parse(r->value(0, 5).value_or("[]"), nullptr, false);
  auto revoked = conn.exec(
      "update auth.refresh_tokens set revoked = true, updated_at = now() where id = $1::bigint",
      {r->value(0, 0)});
  if (!revoked) {
    return fail(databaseError(revoked.error(), "revoking the refresh token"));
  }
  auto token = insertRefreshToken(conn, grant.sessionId, grant.userId);
  if (!token) {
    return fail(databaseError(token.error(), "issuing a refresh token"));
  }
  grant.refreshToken = std::move(token).value();
  auto touched = conn.exec(
      "update auth.sessions set refreshed_at = now(), updated_at = now() where id = $1::uuid",
      {grant.sessionId});
  if (!touched) {
    return fail(databaseError(touched.error(), "updating the session"));
  }
  return grant;
}

// A revoked token still finds its session here. An unknown one makes the subquery null, so nothing
// is deleted and the call still succeeds.
Result<void, PgError> endSessionOfRefreshToken(PgConnection& conn,
                                               const std::string& refreshToken) {
  auto r = conn.exec(
      "delete from auth.sessions where id = "
      "(select session_id from auth.refresh_tokens where token_hash = $1)",
      {sha256Hex(refreshToken)});
  if (!r) {
    return fail(std::move(r).error());
  }
  return {};
}

// Matches the user as well as the session, so another user's session id answers false.
Result<bool, PgError> sessionExists(PgConnection& conn,
                                    const std::string& sessionId,
                                    const std::string& userId) {
  auto r = conn.exec("select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid",
                     {sessionId, userId});
  if (!r) {
    return fail(std::move(r).error());
  }
  return r->rows() > 0;
}

Result<void, PgError> endSessions(PgConnection& conn,
                                  const std::string& userId,
                                  const std::string& currentSessionId,
                                  LogoutScope scope) {
  const char* sql = nullptr;
  switch (scope) {
    case LogoutScope::Global:
      // Both parameters are sent for each scope, and PostgreSQL rejects a parameter the statement
      // does not use. The extra test mentions $2 and holds for any string, even an empty one.
      sql = "delete from auth.sessions where user_id = $1::uuid and $2::text is not null";
      break;
    case LogoutScope::Local:
      // Comparing the id as text lets an empty or malformed session id match nothing, where a cast
      // of $2 to uuid would raise an error.
      sql = "delete from auth.sessions where user_id = $1::uuid and id::text = $2";
      break;
    case LogoutScope::Others:
      // An empty current id differs from each stored id, so all of the user's sessions end in that
      // case.
      sql = "delete from auth.sessions where user_id = $1::uuid and id::text <> $2";
      break;
  }
  auto r = conn.exec(sql, {userId, currentSessionId});
  if (!r) {
    return fail(std::move(r).error());
  }
  return {};
}

}  // namespace veltumo::auth
