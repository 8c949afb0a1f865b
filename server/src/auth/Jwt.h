#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/Result.h"

namespace veltumo::auth {

enum class JwtError {
  Malformed,             // not three base64url segments of JSON objects
  UnsupportedAlgorithm,  // anything but HS256 (including "none")
  BadSignature,
  Expired,       // exp missing, not a number, or not after now
  NotYetValid,   // nbf (when present) after now
  WrongAudience, // aud (when present) does not name the expected audience
};

// The audience of every token this server issues to users.
inline constexpr std::string_view kUserAudience = "authenticated";

// Signs payload as a compact HS256 JWT with header {"alg":"HS256","typ":"JWT"}.
std::string signJwt(const nlohmann::json& payload, std::string_view secret);

// Checks structure, algorithm, signature (constant time), expiry and, when the token carries
// them, nbf and aud (a string or an array that must name `audience`); answers the payload.
Result<nlohmann::json, JwtError> verifyJwt(std::string_view token,
                                           std::string_view secret,
                                           std::int64_t nowSeconds,
                                           std::string_view audience = kUserAudience);

// The token of an "Authorization: Bearer <token>" header (scheme case-insensitive). The view
// points into `header`, which must outlive it.
std::optional<std::string_view> bearerTokenOf(std::string_view header);

}  // namespace veltumo::auth
