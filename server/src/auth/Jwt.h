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
  Expired,  // exp missing, not a number, or not after now
};

// Signs payload as a compact HS256 JWT with header {"alg":"HS256","typ":"JWT"}.
std::string signJwt(const nlohmann::json& payload, std::string_view secret);

// Checks structure, algorithm, signature (constant time) and expiry; answers the payload.
Result<nlohmann::json, JwtError> verifyJwt(std::string_view token,
                                           std::string_view secret,
                                           std::int64_t nowSeconds);

// The token of an "Authorization: Bearer <token>" header (scheme case-insensitive). The view
// points into `header`, which must outlive it.
std::optional<std::string_view> bearerTokenOf(std::string_view header);

}  // namespace veltumo::auth
