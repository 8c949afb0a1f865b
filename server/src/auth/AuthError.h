#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "db/PgError.h"
#include "http/HttpResponse.h"

namespace veltumo::auth {

// An auth failure as GoTrue reports it: {"code", "error_code", "msg"} plus optional members
// (weak_password reasons). Clients read `msg` for the text and `code`/`error_code` for the kind.
struct AuthError {
  int status = 500;
  std::string code;
  std::string msg;
  nlohmann::json extra = nlohmann::json::object();
};

// Every auth answer carries the API version header clients use to read error codes.
void setApiVersionHeader(HttpResponse& res);
void sendAuthError(HttpResponse& res, const AuthError& error);
void sendAuthJson(HttpResponse& res, int status, const nlohmann::json& body);

// The failures several endpoints share.
AuthError badRequest(std::string msg);  // validation_failed
AuthError invalidCredentials();
AuthError emailNotConfirmed();
AuthError weakPassword(int minLength);
AuthError emailRateLimited();
AuthError requestRateLimited();
AuthError noBearerToken();
AuthError badJwt(std::string msg);
AuthError sessionNotFound();
AuthError userNotFound();
// A database failure: logged with its detail, answered without it.
AuthError databaseError(const PgError& error, std::string_view doing);

}  // namespace veltumo::auth
