/*
 * Exchanges credentials for a session: a password, a refresh token, or an auth code with its
 * verifier. handleToken checks the API key and the body, then picks one of three grant functions
 * by the grant_type query parameter. Each refuses incomplete input before it takes a connection,
 * obtains a grant inside a transaction and lets sessionResponse turn it into the answer. Failures
 * travel back as AuthError values, and sendOutcome writes either kind of result.
 */
#include "auth/AuthService.h"
#include "auth/AuthTransaction.h"
#include "auth/FlowStore.h"
#include "auth/PasswordHash.h"
#include "auth/UserStore.h"
#include "common/Log.h"

namespace veltumo::auth {
namespace {

using Outcome = Result<nlohmann::json, AuthError>;

Outcome passwordGrant(AuthService& service, const HttpRequest& req, const nlohmann::json& body) {
  const std::string email = normalizeEmail(stringMember(body, "email").value_or(""));
  const auto password = stringMember(body, "password");
  // Incomplete input gets the same error as a wrong password, and uses up no rate slot.
  if (email.empty() || !password || password->empty()) {
    return fail(invalidCredentials());
  }
  auto conn = acquireConnection(service.db());
  if (!conn) {
    return fail(conn.error());
  }
  // Per client address, and per address from that client address: wrong guesses from elsewhere
  // never lock the owner out.
  const std::string ip = service.clientIp(req);
  if (auto slot = takeRateSlot(service.signInPerIp(), conn->get(), ip, requestRateLimited());
      !slot) {
    return fail(slot.error());
  }
  // The key joins both values, so guesses at one address from two client addresses count
  // separately. Both slots are taken before the lookup, so unknown addresses count too.
  if (auto slot = takeRateSlot(service.signInPerEmailAndIp(), conn->get(), email + " " + ip,
                               requestRateLimited());
      !slot) {
    return fail(slot.error());
  }
  auto found = findUserByEmail(conn->get(), email);
  if (!found) {
    return fail(databaseError(found.error(), "reading the user"));
  }
  // An unknown address, an account without a password and an overlong password all skip
  // verifyPassword. The burn call stands in for it, and the error is the same as for a wrong
  // password, so the answer does not tell these cases apart.
  if (!*found || !(*found)->passwordHash || password->size() > kMaxPasswordBytes) {
    burnPasswordCheckTime(*password);
    return fail(invalidCredentials());
  }
  const UserRow& user = **found;
  if (!verifyPassword(*password, *user.passwordHash)) {
    return fail(invalidCredentials());
  }
  // Tested after the password, so only someone who knows it learns that the account is
  // unconfirmed.
  if (!user.emailConfirmed) {
    return fail(emailNotConfirmed());
  }
  return inTransaction(conn->get(), [&](PgConnection& c) -> Outcome {
    auto grant = createSession(c, user.id, "password");
    if (!grant) {
      return fail(databaseError(grant.error(), "creating the session"));
    }
    return service.sessionResponse(c, *grant);
  });
}

Outcome refreshGrant(AuthService& service, const nlohmann::json& body) {
  const auto token = stringMember(body, "refresh_token");
  if (!token || token->empty()) {
    return fail(badRequest("refresh_token required"));
  }
  auto conn = acquireConnection(service.db());
  if (!conn) {
    return fail(conn.error());
  }
  auto outcome = inTransaction(conn->get(), [&](PgConnection& c) -> Outcome {
    auto grant = rotateRefreshToken(c, *token);
    if (!grant) {
      return fail(grant.error());
    }
    return service.sessionResponse(c, *grant);
  });
  // Runs after the transaction, because inside it the deletion would share the fate of a callback
  // that ended in an error. Other errors pass through untouched. Even when the session is ended
  // successfully, the caller still gets the original "already used" error.
  if (!outcome && outcome.error().code == kRefreshTokenAlreadyUsed) {
    // Only a copy of the token can be used twice: whoever holds it, the session it belongs to
    // ends, so a stolen token stops working for the thief too.
    if (auto ended = endSessionOfRefreshToken(conn->get(), *token); !ended) {
      return fail(databaseError(ended.error(), "ending the session of a reused refresh token"));
    }
    logWarn("auth: a used refresh token came back; its session has ended");
  }
  return outcome;
}

Outcome pkceGrant(AuthService& service, const nlohmann::json& body) {
  const auto code = stringMember(body, "auth_code");
  const auto verifier = stringMember(body, "code_verifier");
  if (!code || code->empty() || !verifier || verifier->empty()) {
    return fail(
        badRequest("invalid request: both auth code and code verifier should be non-empty"));
  }
  auto conn = acquireConnection(service.db());
  if (!conn) {
    return fail(conn.error());
  }
  return inTransaction(conn->get(), [&](PgConnection& c) -> Outcome {
    // Redeeming the code and creating the session share one transaction, so a code is not spent
    // without its session being stored. The session records the method the flow began with, not a
    // fixed "password".
    auto flow = redeemAuthCode(c, *code, *verifier);
    if (!flow) {
      return fail(flow.error());
    }
    auto grant = createSession(c, flow->userId.value_or(""), flow->authenticationMethod);
    if (!grant) {
      return fail(databaseError(grant.error(), "creating the session"));
    }
    return service.sessionResponse(c, *grant);
  });
}

}  // namespace

void handleToken(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Outcome {
    if (auto key = service.checkApiKey(req); !key) {
      return fail(key.error());
    }
    auto body = parseBody(req);
    if (!body) {
      return fail(body.error());
    }
    // The type comes from the query string, the credentials from the body. A missing type becomes
    // empty and falls through to the unsupported error.
    const std::string grantType = queryParam(req, "grant_type").value_or("");
    if (grantType == "password") {
      // Only this grant takes the request as well: its rate limits need the client address.
      return passwordGrant(service, req, *body);
    }
    if (grantType == "refresh_token") {
      return refreshGrant(service, *body);
    }
    if (grantType == "pkce") {
      return pkceGrant(service, *body);
    }
    return fail(badRequest("unsupported_grant_type"));
  }();
  sendOutcome(res, outcome);
}

}  // namespace veltumo::auth
