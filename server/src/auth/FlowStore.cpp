/*
 * Stores sign-in flows and one-time link tokens, and hands each out under single-use rules. A flow
 * starts in createFlow, may be picked up by its OAuth state or its id, gets a code from
 * issueAuthCode and is deleted when redeemAuthCode accepts that code with the matching verifier.
 * States, codes and tokens are stored only as SHA-256 hashes, so the plain value exists just in
 * what is returned to the caller. Expiry is set and tested with the database's clock.
 */
#include "auth/FlowStore.h"

#include "auth/SecureToken.h"

namespace veltumo::auth {
namespace {

// toFlow reads these columns by position, so their order must match it, and so must the returning
// list in takeFlowByOAuthState.
constexpr const char* kFlowColumns =
    "select id::text, user_id::text, provider_type, authentication_method, code_challenge, "
    "code_challenge_method, coalesce(redirect_to, '') from auth.flow_state ";

// Needs a result with at least one row. The user, challenge and method may be null: a flow can
// exist before its user is known or without PKCE.
FlowState toFlow(const PgResult& r) {
  FlowState flow;
  flow.id = r.value(0, 0).value_or("");
  flow.userId = r.value(0, 1);
  flow.providerType = r.value(0, 2).value_or("");
  flow.authenticationMethod = r.value(0, 3).value_or("");
  flow.codeChallenge = r.value(0, 4);
  if (auto method = r.value(0, 5)) {
    flow.codeChallengeMethod = parsePkceMethod(*method);
  }
  flow.redirectTo = r.value(0, 6).value_or("");
  return flow;
}

}  // namespace

Result<std::string, PgError> createFlow(PgConnection& conn, const NewFlow& flow) {
  // Old flows are swept here, so the table never grows with abandoned sign-ins.
  if (auto swept = conn.exec("delete from auth.flow_state where expires_at < now()"); !swept) {
    return fail(std::move(swept).error());
  }
  // Stays empty when the flow has no PKCE method, which stores null in the column.
  std::optional<std::string> method;
  if (flow.codeChallengeMethod) {
    method = pkceMethodName(*flow.codeChallengeMethod);
  }
  auto r = conn.exec(
      "insert into auth.flow_state (user_id, provider_type, authentication_method, "
      "code_challenge, code_challenge_method, redirect_to, oauth_state_hash, expires_at) "
      "values ($1::uuid, $2, $3, $4, $5, $6, $7, now() + make_interval(secs => $8::int)) "
      "returning id::text",
      {flow.userId, flow.providerType, flow.authenticationMethod, flow.codeChallenge, method,
       flow.redirectTo, flow.oauthStateHash, std::to_string(flow.lifetimeSeconds)});
  if (!r) {
    return fail(std::move(r).error());
  }
  return r->value(0, 0).value_or("");
}

// Clearing the hash in the same statement that finds it makes a state work once: of two callbacks
// with the same state, the second matches no row and gets an empty optional. The flow row itself
// stays, so a code can still be issued for it.
Result<std::optional<FlowState>, PgError> takeFlowByOAuthState(PgConnection& conn,
                                                               const std::string& state) {
  auto r = conn.exec(
      "update auth.flow_state set oauth_state_hash = null "
      "where oauth_state_hash = $1 and expires_at > now() returning id::text, user_id::text, "
      "provider_type, authentication_method, code_challenge, "
      "code_challenge_method, coalesce(redirect_to, '')",
      {sha256Hex(state)});
  if (!r) {
    return fail(std::move(r).error());
  }
  if (r->rows() == 0) {
    return std::optional<FlowState>{};
  }
  return std::optional<FlowState>{toFlow(*r)};
}

// Reads without using the flow up. An unknown or expired id gives an empty optional, but text that
// is not a UUID fails the cast and comes back as a PgError.
Result<std::optional<FlowState>, PgError> findFlow(PgConnection& conn, const std::string& id) {
  auto r =
      conn.exec(std::string(kFlowColumns) + "where id = $1::uuid and expires_at > now()", {id});
  if (!r) {
    return fail(std::move(r).error());
  }
  if (r->rows() == 0) {
    return std::optional<FlowState>{};
  }
  return std::optional<FlowState>{toFlow(*r)};
}

// Replaces the flow's remaining lifetime with five minutes from now, whether that is longer or
// shorter: a flow with 40 minutes left drops to 5, one with 2 minutes left gains 3. It also sets
// the user, without whom redeemAuthCode would not find the row.
Result<std::string, PgError> issueAuthCode(PgConnection& conn,
                                           const std::string& flowId,
                                           const std::string& userId) {
  std::string code = randomUuid();
  auto r = conn.exec(
      "update auth.flow_state set auth_code_hash = $2, auth_code_issued_at = now(), "
      "user_id = $3::uuid, expires_at = now() + interval '5 minutes' where id = $1::uuid",
      {flowId, sha256Hex(code), userId});
  if (!r) {
    return fail(std::move(r).error());
  }
  return code;
}

// Call this inside a transaction: the "for update" lock has to last until the delete. A second
// request with the same code then waits, finds the row gone and gets the 404.
Result<FlowState, AuthError> redeemAuthCode(PgConnection& conn,
                                            const std::string& authCode,
                                            const std::string& codeVerifier) {
  auto r = conn.exec(std::string(kFlowColumns) +
                         "where auth_code_hash = $1 and expires_at > now() and "
                         "user_id is not null for update",
                     {sha256Hex(authCode)});
  if (!r) {
    return fail(databaseError(r.error(), "reading the flow state"));
  }
  if (r->rows() == 0) {
    return fail(
        AuthError{404, "flow_state_not_found", "invalid flow state, no valid flow state found"});
  }
  FlowState flow = toFlow(*r);
  // A flow saved without a challenge or with an unrecognised method is refused like a wrong
  // verifier. The row is not deleted here, so the right verifier still works until the code
  // expires.
  if (!flow.codeChallenge || !flow.codeChallengeMethod ||
      !verifyPkce(*flow.codeChallenge, *flow.codeChallengeMethod, codeVerifier)) {
    return fail(AuthError{403, "bad_code_verifier",
                          "code challenge does not match previously saved code verifier"});
  }
  auto removed = conn.exec("delete from auth.flow_state where id = $1::uuid", {flow.id});
  if (!removed) {
    return fail(databaseError(removed.error(), "removing the flow state"));
  }
  return flow;
}

// The conflict rule keeps one row per user and token type, so asking for a second magic link
// replaces the first, whose hash no longer matches anything. A recovery token of the same user is
// unaffected.
Result<std::string, PgError> createOneTimeToken(PgConnection& conn,
                                                const std::string& userId,
                                                const std::string& tokenType,
                                                const std::optional<std::string>& flowStateId,
                                                const std::string& redirectTo,
                                                int lifetimeSeconds) {
  if (auto swept = conn.exec("delete from auth.one_time_tokens where expires_at < now()"); !swept) {
    return fail(std::move(swept).error());
  }
  // The prefix is part of the hashed text, so consumeOneTimeToken must be given the token with
  // "pkce_" still on it.
  std::string token = (flowStateId ? "pkce_" : "") + randomToken();
  auto r = conn.exec(
      "insert into auth.one_time_tokens (user_id, token_type, token_hash, flow_state_id, "
      "redirect_to, expires_at) values ($1::uuid, $2, $3, $4::uuid, $5, "
      "now() + make_interval(secs => $6::int)) "
      "on conflict (user_id, token_type) do update set token_hash = excluded.token_hash, "
      "flow_state_id = excluded.flow_state_id, redirect_to = excluded.redirect_to, "
      "created_at = now(), expires_at = excluded.expires_at",
      {userId, tokenType, sha256Hex(token), flowStateId, redirectTo,
       std::to_string(lifetimeSeconds)});
  if (!r) {
    return fail(std::move(r).error());
  }
  return token;
}

// The types argument is a comma-separated list without spaces: "confirmation,recovery" accepts
// either of the two. Deleting and returning in one statement lets a token be used once, while a
// token of another type is left in place and answered as an empty optional.
Result<std::optional<OneTimeToken>, PgError> consumeOneTimeToken(PgConnection& conn,
                                                                 const std::string& token,
                                                                 const std::string& types) {
  auto r = conn.exec(
      "delete from auth.one_time_tokens where token_hash = $1 and expires_at > now() "
      "and token_type = any(string_to_array($2, ',')) "
      "returning user_id::text, token_type, flow_state_id::text, coalesce(redirect_to, '')",
      {sha256Hex(token), types});
  if (!r) {
    return fail(std::move(r).error());
  }
  if (r->rows() == 0) {
    return std::optional<OneTimeToken>{};
  }
  return std::optional<OneTimeToken>{OneTimeToken{r->value(0, 0).value_or(""),
                                                  r->value(0, 1).value_or(""), r->value(0, 2),
                                                  r->value(0, 3).value_or("")}};
}

}  // namespace veltumo::auth
