#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "auth/AuthError.h"
#include "auth/Mailer.h"
#include "auth/OidcClient.h"
#include "auth/Pkce.h"
#include "auth/RateLimiter.h"
#include "auth/SessionStore.h"
#include "common/Result.h"
#include "http/ServerContext.h"

namespace veltumo::auth {

// Passwords shorter than this are refused with the "Password should be at least …" message.
inline constexpr int kMinPasswordLength = 6;
// Longer passwords are refused before hashing, so a huge body cannot tie up the hasher.
inline constexpr std::size_t kMaxPasswordBytes = 1024;
// E-mail links stay valid for an hour; OAuth round trips for ten minutes.
inline constexpr int kEmailLinkLifetimeSeconds = 3600;
inline constexpr int kOAuthFlowLifetimeSeconds = 600;

// The caller of /user and /logout, from a verified access token whose session still exists.
struct SignedInCaller {
  std::string userId;
  std::string sessionId;
  nlohmann::json claims;
};

// The optional PKCE pair of a request that starts a flow.
struct PkceRequest {
  std::optional<std::string> challenge;
  std::optional<PkceMethod> method;
};

// What the auth route handlers share: settings, the database, rate limiters, the mailer and
// the OpenID Connect client. One instance lives as long as the HTTP server.
class AuthService {
 public:
  explicit AuthService(ServerContext& context);

  const Config& config() const { return context_.config; }
  PgPool& db() { return context_.db; }
  Mailer& mailer() { return mailer_; }
  OidcClient& google() { return google_; }

  const RateLimiter& signInPerEmailAndIp() const { return signInPerEmailAndIp_; }
  const RateLimiter& signInPerIp() const { return signInPerIp_; }
  const RateLimiter& emailSends() const { return emailSends_; }
  const RateLimiter& signUpsPerIp() const { return signUpsPerIp_; }

  // The client's address for per-IP limits: the socket peer, or, when the peer is a trusted
  // reverse proxy, the nearest address in X-Forwarded-For that is not one of the proxies.
  std::string clientIp(const HttpRequest& req) const;

  // The auth service's public base, e.g. "http://127.0.0.1:54321/auth/v1".
  std::string authBaseUrl() const;

  // Endpoints called by the client library need the anonymous key in `apikey`.
  Result<void, AuthError> checkApiKey(const HttpRequest& req) const;

  // Verifies the bearer token and that its user and session still exist.
  Result<SignedInCaller, AuthError> authenticate(const HttpRequest& req, PgConnection& conn);

  // The session answer of a sign-in: access token, refresh token, expiry and the user.
  Result<nlohmann::json, AuthError> sessionResponse(PgConnection& conn, const SessionGrant& grant);

  // The requested redirect when allowed, else the site URL.
  std::string redirectFor(const HttpRequest& req) const;

  // Reads code_challenge/code_challenge_method from a JSON body or the query.
  static Result<PkceRequest, AuthError> readPkce(const std::optional<std::string>& challenge,
                                                 const std::optional<std::string>& method);

 private:
  ServerContext& context_;
  Mailer mailer_;
  OidcClient google_;
  RateLimiter signInPerEmailAndIp_;
  RateLimiter signInPerIp_;
  RateLimiter emailSends_;
  RateLimiter signUpsPerIp_;
};

// A string member of a JSON object body, or nullopt when absent, null or not a string.
std::optional<std::string> stringMember(const nlohmann::json& body, const char* name);

// Parses a JSON object body; answers 400 bad_json otherwise.
Result<nlohmann::json, AuthError> parseBody(const HttpRequest& req);

// A query parameter, or nullopt when absent.
std::optional<std::string> queryParam(const HttpRequest& req, const char* name);

// Sends a handler's outcome: the JSON body with `status`, or the error.
void sendOutcome(HttpResponse& res,
                 const Result<nlohmann::json, AuthError>& outcome,
                 int status = 200);

// A new password: present, at least kMinPasswordLength characters, at most kMaxPasswordBytes.
Result<void, AuthError> checkNewPassword(const std::optional<std::string>& password);

// User metadata travels in every access token, so it is kept small.
inline constexpr std::size_t kMaxUserMetadataBytes = 16 * 1024;

// User metadata a client sends (sign-up `data`, a user update): at most kMaxUserMetadataBytes as
// JSON (422), and no NUL character in any key or text (400), which PostgreSQL cannot store.
Result<void, AuthError> checkUserMetadata(const nlohmann::json& metadata);
AuthError userMetadataTooLarge();

// Takes one slot of `limiter` for `key`: `over` once the limit is reached, a database error when
// the count cannot be read.
Result<void, AuthError> takeRateSlot(const RateLimiter& limiter,
                                     PgConnection& conn,
                                     const std::string& key,
                                     const AuthError& over);

// Route handler signature shared by the auth endpoint files.
using AuthHandler = void (*)(AuthService&, const HttpRequest&, HttpResponse&);

void handleSignUp(AuthService&, const HttpRequest&, HttpResponse&);
void handleToken(AuthService&, const HttpRequest&, HttpResponse&);
void handleOtp(AuthService&, const HttpRequest&, HttpResponse&);
void handleRecover(AuthService&, const HttpRequest&, HttpResponse&);
void handleVerifyLink(AuthService&, const HttpRequest&, HttpResponse&);
void handleVerifyPost(AuthService&, const HttpRequest&, HttpResponse&);
void handleGetUser(AuthService&, const HttpRequest&, HttpResponse&);
void handleUpdateUser(AuthService&, const HttpRequest&, HttpResponse&);
void handleLogout(AuthService&, const HttpRequest&, HttpResponse&);
void handleAuthorize(AuthService&, const HttpRequest&, HttpResponse&);
void handleCallback(AuthService&, const HttpRequest&, HttpResponse&);
void handleSettings(AuthService&, const HttpRequest&, HttpResponse&);
void handleHealth(AuthService&, const HttpRequest&, HttpResponse&);

}  // namespace veltumo::auth
