/*
 * Holds the checks and answers that the auth endpoints share: verifying keys and bearer tokens,
 * issuing session tokens, validating input, finding the client address and counting rate limits.
 * Failures travel back as Result values carrying an AuthError, which sendOutcome can write to the
 * response. Tokens are signed and verified with the same jwtSecret, so changing it invalidates
 * access tokens and API keys issued before. Database work runs on the connection the caller passes
 * in.
 */
#include "auth/AuthService.h"

#include <algorithm>
#include <ctime>
#include <sstream>
#include <vector>

#include "auth/Jwt.h"
#include "auth/RedirectAllowList.h"
#include "auth/UserStore.h"
#include "http/FieldList.h"

namespace veltumo::auth {
namespace {

constexpr std::chrono::seconds kHour{3600};

}  // namespace

// The limiters differ in name and allowance but share a window of one hour, so the configured
// numbers are all read as counts per hour.
AuthService::AuthService(ServerContext& context)
    : context_(context),
      mailer_(context.config.smtp, context.config.dataDir / "outbox"),
      google_(context.config.google),
      signInPerEmailAndIp_("sign_in_email_ip",
                           context.config.rateLimits.signInAttemptsPerEmailPerHour,
                           kHour),
      signInPerIp_("sign_in_ip", context.config.rateLimits.signInAttemptsPerIpPerHour, kHour),
      emailSends_("email_sends", context.config.rateLimits.emailSendsPerEmailPerHour, kHour),
      signUpsPerIp_("sign_ups_ip", context.config.rateLimits.signUpsPerIpPerHour, kHour) {}

std::string AuthService::authBaseUrl() const {
  std::string base = config().publicUrl;
  while (!base.empty() && base.back() == '/') {
    base.pop_back();
  }
  return base + "/auth/v1";
}

// The key is not compared with a stored value: any unexpired JWT signed with the secret and
// holding role "anon" passes. A user's access token has another role and is refused here.
Result<void, AuthError> AuthService::checkApiKey(const HttpRequest& req) const {
  const std::string key = req.get_header_value("apikey");
  if (key.empty()) {
    return fail(AuthError{401, "no_api_key", "No API key found in request"});
  }
  auto claims = verifyJwt(key, config().jwtSecret, std::time(nullptr));
  if (!claims || stringMember(*claims, "role").value_or("") != "anon") {
    return fail(AuthError{401, "invalid_api_key", "Invalid API key"});
  }
  return {};
}

// A valid signature is not enough, because the session named in the token must still exist for
// that user. A token therefore stops working once its session is gone, even before it expires.
// Cheap checks on the token come before the database lookup.
Result<SignedInCaller, AuthError> AuthService::authenticate(const HttpRequest& req,
                                                            PgConnection& conn) {
  const std::string header = req.get_header_value("Authorization");
  const auto token = bearerTokenOf(header);
  if (!token) {
    return fail(noBearerToken());
  }
  auto claims = verifyJwt(*token, config().jwtSecret, std::time(nullptr));
  if (!claims) {
    return fail(badJwt(claims.error() == JwtError::Expired
                           ? "invalid JWT: unable to parse or verify signature, token is expired"
                           : "invalid JWT: unable to parse or verify signature"));
  }
  SignedInCaller caller;
  caller.userId = stringMember(*claims, "sub").value_or("");
  caller.sessionId = stringMember(*claims, "session_id").value_or("");
  // Checking the shape of both ids here keeps malformed values from reaching the session query.
  // Missing claims were turned into empty strings above and fail the same test.
  if (stringMember(*claims, "role").value_or("") != "authenticated" ||
      !looksLikeUuid(caller.userId) || !looksLikeUuid(caller.sessionId)) {
    // The anonymous key is a valid JWT too, but there is no user behind it.
    return fail(sessionNotFound());
  }
  auto exists = sessionExists(conn, caller.sessionId, caller.userId);
  if (!exists) {
    return fail(databaseError(exists.error(), "reading the session"));
  }
  if (!*exists) {
    return fail(sessionNotFound());
  }
  // The claims are moved out last because the lines above still read them.
  caller.claims = std::move(claims).value();
  return caller;
}

// Turns a grant into the token answer, reloading the user so that the claims and the returned user
// object come from the same read. A failed read and a user that does not exist are separate
// outcomes, hence the two tests before the double dereference.
Result<nlohmann::json, AuthError> AuthService::sessionResponse(PgConnection& conn,
                                                               const SessionGrant& grant) {
  auto user = loadUserJson(conn, grant.userId);
  if (!user) {
    return fail(databaseError(user.error(), "reading the user"));
  }
  if (!*user) {
    return fail(userNotFound());
  }
  const nlohmann::json& u = **user;
  // The clock is read once, so the exp claim and expires_at in the answer are identical, and both
  // lie exactly jwtExpirySeconds after iat.
  const std::int64_t now = std::time(nullptr);
  const std::int64_t expiresAt = now + config().jwtExpirySeconds;
  // Indexing a const JSON object requires the key to exist, so loadUserJson has to supply
  // app_metadata and user_metadata. The members read with value() have a fallback for a missing
  // key.
  const nlohmann::json claims = {{"iss", authBaseUrl()},
                                 {"sub", grant.userId},
                                 {"aud", "authenticated"},
                                 {"exp", expiresAt},
                                 {"iat", now},
                                 {"email", u.value("email", "")},
                                 {"phone", ""},
                                 {"app_metadata", u["app_metadata"]},
                                 {"user_metadata", u["user_metadata"]},
                                 {"role", u.value("role", "authenticated")},
                                 {"aal", grant.aal},
                                 {"amr", grant.amr},
                                 {"session_id", grant.sessionId},
                                 {"is_anonymous", false}};
  return nlohmann::json{{"access_token", signJwt(claims, config().jwtSecret)},
                        {"token_type", "bearer"},
                        {"expires_in", config().jwtExpirySeconds},
                        {"expires_at", expiresAt},
                        {"refresh_token", grant.refreshToken},
                        {"user", u}};
}

std::string AuthService::redirectFor(const HttpRequest& req) const {
  return chooseRedirect(queryParam(req, "redirect_to").value_or(""), config().redirectAllowList,
                        config().siteUrl);
}

// Challenge and method come as a pair. If both are missing or empty, the result is an empty
// PkceRequest, meaning the flow runs without PKCE; if only one is given, the request is refused
// rather than quietly continued without it.
Result<PkceRequest, AuthError> AuthService::readPkce(const std::optional<std::string>& challenge,
                                                     const std::optional<std::string>& method) {
  const bool hasChallenge = challenge && !challenge->empty();
  const bool hasMethod = method && !method->empty();
  if (!hasChallenge && !hasMethod) {
    return PkceRequest{};
  }
  if (!hasChallenge || !hasMethod) {
    return fail(badRequest("PKCE flow requires code_challenge_method and code_challenge"));
  }
  PkceRequest pkce;
  pkce.method = parsePkceMethod(*method);
  if (!pkce.method) {
    return fail(badRequest("code challenge method not supported"));
  }
  if (!isValidPkceString(*challenge)) {
    return fail(badRequest("code challenge has to be between 43 and 128 characters"));
  }
  pkce.challenge = *challenge;
  return pkce;
}

// The status applies to success only; a failure brings its own.
void sendOutcome(HttpResponse& res, const Result<nlohmann::json, AuthError>& outcome, int status) {
  if (outcome) {
    sendAuthJson(res, status, *outcome);
  } else {
    sendAuthError(res, outcome.error());
  }
}

Result<void, AuthError> checkNewPassword(const std::optional<std::string>& password) {
  if (!password || password->empty()) {
    return fail(AuthError{422, "validation_failed", "Signup requires a valid password"});
  }
  // Counted in characters (code points), not bytes.
  const auto characters = std::count_if(password->begin(), password->end(), [](char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
    // once at its first byte. "pässword" is 9 bytes but 8 characters.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  if (characters < kMinPasswordLength) {
    return fail(weakPassword(kMinPasswordLength));
  }
  // The upper limit is in bytes, unlike the minimum, so text outside ASCII reaches it with fewer
  // characters.
  if (password->size() > kMaxPasswordBytes) {
    return fail(AuthError{422, "validation_failed", "Password is too long"});
  }
  return {};
}

namespace {

// Searches strings, object keys and nested containers, stopping at the first hit. PostgreSQL can
// store NUL in neither text nor jsonb, so finding it here gives a clear 400 instead of a database
// error.
bool holdsNul(const nlohmann::json& value) {
  if (value.is_string()) {
    return value.get_ref<const std::string&>().find('\0') != std::string::npos;
  }
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (key.find('\0') != std::string::npos || holdsNul(item)) {
        return true;
      }
    }
  }
  if (value.is_array()) {
    for (const auto& item : value) {
      if (holdsNul(item)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Result<void, AuthError> checkUserMetadata(const nlohmann::json& metadata) {
  if (holdsNul(metadata)) {
    return fail(badRequest("user metadata cannot hold the NUL character (\\u0000)"));
  }
  // The size is that of the compact JSON text, so keys, quotes and escapes count: {"a":"b"} is 9
  // bytes.
  if (metadata.dump().size() > kMaxUserMetadataBytes) {
    return fail(userMetadataTooLarge());
  }
  return {};
}

AuthError userMetadataTooLarge() {
  return {422, "validation_failed",
          "user metadata is larger than " + std::to_string(kMaxUserMetadataBytes) + " bytes"};
}

std::string AuthService::clientIp(const HttpRequest& req) const {
  const auto& proxies = config().trustedProxies;
  // Addresses are compared as exact text, so an entry in trustedProxies matches one address in one
  // spelling, not a range.
  const auto trusted = [&](const std::string& address) {
    return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
  };
  // The header counts only when the direct peer is a trusted proxy; otherwise a client could pick
  // its own address and dodge limits kept per address.
  if (!trusted(req.remote_addr) || !req.has_header("X-Forwarded-For")) {
    return req.remote_addr;
  }
  // Each proxy appends the address it heard from; the client is the last one no proxy of ours
  // added. Everything further left could have been written by the client itself.
  // Repeated fields arrive joined into one list, in the order received.
  std::vector<std::string> hops;
  forEachListElement(req.get_header_value("X-Forwarded-For"), [&](std::string_view hop) {
    hops.emplace_back(hop);
    return true;
  });
  // With P and Q trusted, peer P and the list "X, C, Q", the walk from the right skips Q and
  // returns C. X is never considered.
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    if (!trusted(*hop)) {
      return *hop;
    }
  }
  // Reached when every hop is a trusted proxy, where the leftmost is the farthest known origin, or
  // when the list held no elements.
  return hops.empty() ? req.remote_addr : hops.front();
}

// A failed count refuses the request as a database error instead of letting it through uncounted.
// The caller supplies the error for an exhausted limit, since sign-in and email limits are
// reported differently.
Result<void, AuthError> takeRateSlot(const RateLimiter& limiter,
                                     PgConnection& conn,
                                     const std::string& key,
                                     const AuthError& over) {
  auto taken = limiter.tryAcquire(conn, key);
  if (!taken) {
    return fail(databaseError(taken.error(), "counting the rate limit"));
  }
  if (!*taken) {
    return fail(over);
  }
  return {};
}

// A member of the wrong type is treated as absent, so {"role": 5} gives nullopt and never throws.
std::optional<std::string> stringMember(const nlohmann::json& body, const char* name) {
  if (!body.is_object()) {
    return std::nullopt;
  }
  const auto it = body.find(name);
  if (it == body.end() || !it->is_string()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

Result<nlohmann::json, AuthError> parseBody(const HttpRequest& req) {
  if (req.body.empty()) {
    return nlohmann::json::object();
  }
  // With exceptions off, a syntax error yields a discarded value, which is not an object. The
  // single test below thus rejects broken JSON as well as valid arrays and scalars such as [1].
  auto parsed = nlohmann::json::parse(req.body, nullptr, false);
  if (!parsed.is_object()) {
    return fail(AuthError{400, "bad_json", "Could not parse request body as JSON"});
  }
  return parsed;
}

// A parameter that is present but empty gives an empty string, not nullopt. Callers that see no
// difference must test for both, as readPkce does.
std::optional<std::string> queryParam(const HttpRequest& req, const char* name) {
  if (!req.has_param(name)) {
    return std::nullopt;
  }
  return req.get_param_value(name);
}

}  // namespace veltumo::auth
