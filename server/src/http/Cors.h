#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace veltumo {

inline constexpr const char* kCorsAllowHeaders =
    "authorization, apikey, content-type, prefer, accept, accept-profile, content-profile, "
    "range, x-client-info, x-supabase-api-version, x-upsert";
inline constexpr const char* kCorsAllowMethods = "GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS";
inline constexpr const char* kCorsExposeHeaders =
    "Content-Range, X-Supabase-Api-Version, Content-Length, ETag";

// Browser origins that may call the API: exact matches only (scheme, host and port).
class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> allowedOrigins);

  bool allows(const std::string& origin) const;

  // Adds the CORS headers for an allowed Origin. For a preflight (OPTIONS with
  // Access-Control-Request-Method) it also answers the request: 204 when allowed, 403 otherwise;
  // returns true when the request is fully answered.
  bool apply(const HttpRequest& req, HttpResponse& res) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace veltumo
