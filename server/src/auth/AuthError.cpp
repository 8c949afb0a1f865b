/*
 * Builds the auth failures shared by the endpoints and writes JSON answers. A factory returns an
 * AuthError value, the caller passes it up, and sendAuthError renders it through sendAuthJson,
 * which also sets the version header.
 */
#include "auth/AuthError.h"

#include "common/Log.h"

namespace veltumo::auth {

void setApiVersionHeader(HttpResponse& res) {
  res.set_header("X-Supabase-Api-Version", "2024-01-01");
}

void sendAuthJson(HttpResponse& res, int status, const nlohmann::json& body) {
  setApiVersionHeader(res);
  res.status = status;
  // By default dump throws on invalid UTF-8; the replace handler substitutes the replacement
  // character, so an answer echoing odd input can still be sent.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

void sendAuthError(HttpResponse& res, const AuthError& error) {
  // The extra members go in first so that the standard ones overwrite any of the same name. An
  // extra that is not an object is ignored.
  nlohmann::json body = error.extra.is_object() ? error.extra : nlohmann::json::object();
  body["code"] = error.code;
  body["error_code"] = error.code;
  body["msg"] = error.msg;
  sendAuthJson(res, error.status, body);
}

AuthError badRequest(std::string msg) {
  return {400, "validation_failed", std::move(msg)};
}

AuthError invalidCredentials() {
  return {400, "invalid_credentials", "Invalid login credentials"};
}

AuthError emailNotConfirmed() {
  return {400, "email_not_confirmed", "Email not confirmed"};
}

// The nested braces build {"weak_password": {"reasons": ["length"]}}, which sendAuthError merges
// into the top level of the answer.
AuthError weakPassword(int minLength) {
  return {422,
          "weak_password",
          "Password should be at least " + std::to_string(minLength) + " characters.",
          {{"weak_password", {{"reasons", {"length"}}}}}};
}

AuthError emailRateLimited() {
  return {429, "over_email_send_rate_limit", "Email rate limit exceeded"};
}

AuthError requestRateLimited() {
  return {429, "over_request_rate_limit", "Request rate limit reached"};
}

AuthError noBearerToken() {
  return {401, "no_authorization", "This endpoint requires a Bearer token"};
}

AuthError badJwt(std::string msg) {
  return {403, "bad_jwt", std::move(msg)};
}

AuthError sessionNotFound() {
  return {403, "session_not_found", "Session from session_id claim in JWT does not exist"};
}

AuthError userNotFound() {
  return {404, "user_not_found", "User from sub claim in JWT does not exist"};
}

// The phrase in doing reaches the client as well as the log, so it must not hold internal detail:
// "reading the user" is answered as "Database error reading the user".
AuthError databaseError(const PgError& error, std::string_view doing) {
  logError(std::string("auth: database error while ") + std::string(doing) + ": " + error.message +
           (error.detail.empty() ? "" : " (" + error.detail + ")"));
  return {500, "unexpected_failure", "Database error " + std::string(doing)};
}

}  // namespace veltumo::auth
