#pragma once

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "http/Cors.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace veltumo {

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// The routes of the server and what every answer shares: CORS (preflights answered before
// routing), JSON bodies for errors that have none, 500 for a handler that throws, and the
// request log (method, path without query, status; never headers or bodies).
// Patterns are regular expressions matched against the whole decoded path; the first route
// registered that matches wins. Handlers run on the worker pool and may block.
class HttpRouter {
 public:
  // Longer paths are refused with 414 before any pattern sees them: the standard library's regular
  // expressions recurse once per character and would exhaust a thread's stack on a path of some
  // ten thousand bytes. No path of the application comes near this.
  static constexpr std::size_t kMaxPathBytes = 4096;

  void Get(const std::string& pattern, HttpHandler handler);  // HEAD too
  void Post(const std::string& pattern, HttpHandler handler);
  void Put(const std::string& pattern, HttpHandler handler);
  void Patch(const std::string& pattern, HttpHandler handler);
  void Delete(const std::string& pattern, HttpHandler handler);

  void setCors(std::shared_ptr<const CorsPolicy> cors) { cors_ = std::move(cors); }
  void setLogRequests(bool on) { logRequests_ = on; }
  void setMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }

  // Routes the request and fills the answer. Never throws.
  void handle(HttpRequest& req, HttpResponse& res) const;

  // The answer to a request refused before any handler ran (too large, too slow, server busy):
  // the error JSON in the shape of the request's API, with CORS headers. Logged.
  HttpResponse refuse(const HttpRequest& req, int status, const std::string& message = "") const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    HttpHandler handler;
  };

  void add(const char* method, const std::string& pattern, HttpHandler handler);
  void finish(const HttpRequest& req, HttpResponse& res) const;
  std::string defaultMessage(int status) const;

  std::vector<Route> routes_;
  std::shared_ptr<const CorsPolicy> cors_;
  bool logRequests_ = false;
  std::size_t maxBodyBytes_ = 0;
};

}  // namespace veltumo
