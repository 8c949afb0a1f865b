/*
 * Works out whom a request acts as from two JWTs signed with the same secret: the apikey header,
 * which must be there and carry the role anon, and an optional Authorization bearer token. The
 * key's claims are the default identity; a verified bearer token replaces them entirely, without
 * any merging. Whichever claims remain then pass the same role and subject checks before they fill
 * the RequestIdentity. Each refusal is a 401.
 */
#include <ctime>
#include <string>

#include "auth/Auth.h"
#include "auth/Jwt.h"
#include "db/RequestTransaction.h"
#include "http/ServerContext.h"

namespace veltumo {
namespace {

HttpError unauthorized(std::string code, std::string message) {
  return HttpError{401, std::move(code), std::move(message), "", ""};
}

bool hasRole(const nlohmann::json& claims, std::string_view role) {
  const auto it = claims.find("role");
  return it != claims.end() && it->is_string() && it->get<std::string>() == role;
}

}  // namespace

Result<RequestIdentity, HttpError> identifyRequest(const HttpRequest& request,
                                                   const ServerContext& context) {
  const std::int64_t now = std::time(nullptr);
  const std::string& secret = context.config.jwtSecret;

  const std::string apiKey = request.get_header_value("apikey");
  if (apiKey.empty()) {
    return fail(unauthorized("PGRST301", "No API key found in request"));
  }
  auto apiKeyClaims = auth::verifyJwt(apiKey, secret, now);
  if (!apiKeyClaims || !hasRole(*apiKeyClaims, "anon")) {
    return fail(unauthorized("PGRST301", "Invalid API key"));
  }

  nlohmann::json claims;
  if (!request.has_header("Authorization")) {
    claims = std::move(apiKeyClaims).value();
  } else {
    // Kept in a named variable because the token is a view into it.
    const std::string header = request.get_header_value("Authorization");
    const auto token = auth::bearerTokenOf(header);
    if (!token) {
      return fail(unauthorized("PGRST301", "Authorization header must be a Bearer token"));
    }
    auto verified = auth::verifyJwt(*token, secret, now);
    if (!verified) {
      // Expiry has its own code, so a client can tell a token to refresh from one that is no good.
      if (verified.error() == auth::JwtError::Expired) {
        return fail(unauthorized("PGRST303", "JWT expired"));
      }
      return fail(unauthorized("PGRST301", "Invalid JWT"));
    }
    claims = std::move(verified).value();
  }

  RequestIdentity identity;
  const auto role = claims.find("role");
  if (role == claims.end() || !role->is_string() || !isRequestRole(role->get<std::string>())) {
    return fail(unauthorized("PGRST301", "JWT carries no usable role"));
  }
  identity.role = role->get<std::string>();
  if (const auto sub = claims.find("sub"); sub != claims.end() && sub->is_string()) {
    identity.userId = sub->get<std::string>();
  }
  // The anon role passes without a subject and leaves userId empty.
  if (identity.role == "authenticated" && !identity.userId) {
    return fail(unauthorized("PGRST301", "JWT carries no subject"));
  }
  // Moved last, since role and sub point into claims and had to be copied out first.
  identity.claims = std::move(claims);
  return identity;
}

}  // namespace veltumo
