#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/Result.h"
#include "http/HttpRouter.h"

namespace veltumo {

struct ServerContext;

// Who is calling: the request role ("anon" or "authenticated") and the verified JWT claims that
// the data layer hands to PostgreSQL as request.jwt.claims.
struct RequestIdentity {
  std::string role;
  nlohmann::json claims;
  std::optional<std::string> userId;
};

// Serves the GoTrue-style authentication interface under /auth/v1.
void registerAuthRoutes(HttpRouter& server, ServerContext& context);

// Checks the apikey header and the bearer token of a request (HS256 with the server's secret,
// expiry checked). The anonymous key gives role anon; a user's access token gives role
// authenticated with its claims. A missing, tampered or expired token is a 401 with a JSON body.
Result<RequestIdentity, HttpError> identifyRequest(const HttpRequest& request,
                                                   const ServerContext& context);

// The anonymous client key: a JWT with role "anon" signed with the secret. The same secret always
// gives the same key, so the key stays valid across restarts.
std::string mintAnonKey(const std::string& jwtSecret);

}  // namespace veltumo
