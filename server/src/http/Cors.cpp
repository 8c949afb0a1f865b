/*
 * Works out from the request's Origin which CORS headers an answer carries, and answers preflights
 * itself. apply() returning true means nothing else has to run; false hands the request on, with
 * or without CORS headers.
 */
#include "http/Cors.h"

#include <algorithm>

#include "common/Result.h"
#include "http/JsonResponse.h"

namespace veltumo {

CorsPolicy::CorsPolicy(std::vector<std::string> allowedOrigins)
    : origins_(std::move(allowedOrigins)) {}

bool CorsPolicy::allows(const std::string& origin) const {
  // Browsers send "null" for sandboxed frames and other opaque origins, so unrelated pages share
  // it; it is refused even if listed.
  return !origin.empty() && origin != "null" &&
         std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

bool CorsPolicy::apply(const HttpRequest& req, HttpResponse& res) const {
  const std::string origin = req.get_header_value("Origin");
  const bool preflight = req.method == "OPTIONS" && req.has_header("Access-Control-Request-Method");
  // Set ahead of every branch: even an answer without CORS headers depends on Origin, and a cache
  // must not reuse it for another one.
  res.set_header("Vary", "Origin");
  if (origin.empty()) {
    if (preflight) {
      res.status = 204;
      return true;
    }
    return false;
  }
  if (!allows(origin)) {
    if (preflight) {
      sendError(res,
                HttpError{403, "cors_origin_not_allowed", "Origin not allowed: " + origin, "", ""});
      return true;
    }
    return false;  // no CORS headers: the browser keeps the answer from the page
  }
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Expose-Headers", kCorsExposeHeaders);
  if (preflight) {
    res.set_header("Access-Control-Allow-Methods", kCorsAllowMethods);
    res.set_header("Access-Control-Allow-Headers", kCorsAllowHeaders);
    res.set_header("Access-Control-Max-Age", "86400");
    res.status = 204;
    return true;
  }
  return false;
}

}  // namespace veltumo
