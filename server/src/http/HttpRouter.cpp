/*
 * Takes a request through CORS, the path limit, route matching and the JSON depth check to its
 * handler, and turns failures into error answers. Handlers may set just an error status: finish()
 * adds the missing body and logs. refuse() builds the same kind of answer for requests that never
 * reach handle(). Both are const and read the routes and settings without a lock, so these must be
 * complete before serving starts.
 */
#include "http/HttpRouter.h"

#include <exception>

#include "common/Log.h"
#include "http/JsonDepth.h"
#include "http/JsonResponse.h"

namespace veltumo {
namespace {

std::string statusMessage(int status) {
  switch (status) {
    case 400:
      return "Bad request";
    case 404:
      return "Not found";
    case 405:
      return "Method not allowed";
    case 408:
      return "Request timed out";
    case 413:
      return "Request body too large";
    case 414:
      return "Request URI too long";
    case 415:
      return "Unsupported media type";
    case 416:
      return "Range not satisfiable";
    case 431:
      return "Request header fields too large";
    case 501:
      return "Not implemented";
    case 503:
      return "Server busy, try again";
    default:
      return status >= 500 ? "Internal server error" : "Request failed";
  }
}

// Statuses without a case share a general code: 414 and 416 give "bad_request", 502 gives
// "internal_error".
std::string statusCode(int status) {
  switch (status) {
    case 404:
      return "not_found";
    case 405:
      return "method_not_allowed";
    case 408:
      return "request_timeout";
    case 413:
      return "payload_too_large";
    case 415:
      return "unsupported_media_type";
    case 431:
      return "request_header_fields_too_large";
    case 501:
      return "not_implemented";
    case 503:
      return "service_unavailable";
    default:
      return status >= 500 ? "internal_error" : "bad_request";
  }
}

// The error body in the shape of the API the path belongs to.
void sendStatusError(const HttpRequest& req,
                     HttpResponse& res,
                     int status,
                     const std::string& message) {
  HttpError error{status, statusCode(status), message.empty() ? statusMessage(status) : message, "",
                  ""};
  // rfind with position 0 can match only at the start, which makes this a prefix test that does
  // not search the rest of the path.
  if (req.path.rfind("/functions/", 0) == 0) {
    // Function callers read the failure code from "error".
    sendJson(res, error.status, {{"error", error.code}, {"message", error.message}});
  } else {
    sendError(res, error);
  }
}

}  // namespace

void HttpRouter::add(const char* method, const std::string& pattern, HttpHandler handler) {
  // The pattern is compiled once, here, so a malformed one throws std::regex_error at registration
  // and not during a request. The order of calls is the order in which handle() tries the routes.
  routes_.push_back(Route{method, std::regex(pattern), std::move(handler)});
}

void HttpRouter::Get(const std::string& pattern, HttpHandler handler) {
  add("GET", pattern, std::move(handler));
}
void HttpRouter::Post(const std::string& pattern, HttpHandler handler) {
  add("POST", pattern, std::move(handler));
}
void HttpRouter::Put(const std::string& pattern, HttpHandler handler) {
  add("PUT", pattern, std::move(handler));
}
void HttpRouter::Patch(const std::string& pattern, HttpHandler handler) {
  add("PATCH", pattern, std::move(handler));
}
void HttpRouter::Delete(const std::string& pattern, HttpHandler handler) {
  add("DELETE", pattern, std::move(handler));
}

void HttpRouter::handle(HttpRequest& req, HttpResponse& res) const {
  // Drops whatever the handler had built so far. That removes the CORS headers as well, so they
  // are applied again; without them the browser would hide the 500 from the page. The exception's
  // text goes to the log only, and the client gets a fixed message.
  const auto failed = [&](const std::string& what) {
    logError("handler failed: " + req.method + " " + req.path + ": " + what);
    res = HttpResponse{};
    if (cors_) {
      cors_->apply(req, res);
    }
    sendError(res, HttpError{500, "internal_error", "Internal server error", "", ""});
  };
  try {
    if (cors_ && cors_->apply(req, res)) {
      finish(req, res);
      return;
    }
    if (req.path.size() > kMaxPathBytes) {
      sendStatusError(req, res, 414,
                      "Request path longer than " + std::to_string(kMaxPathBytes) + " bytes");
      finish(req, res);
      return;
    }
    // Only the lookup uses GET; req.method stays "HEAD" for the handler and the log.
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    const Route* found = nullptr;
    // The match points into req.path instead of copying it, so the path must stay unchanged until
    // the groups are copied into req.matches below.
    std::smatch match;
    for (const auto& route : routes_) {
      if (route.method == method && std::regex_match(req.path, match, route.pattern)) {
        found = &route;
        break;
      }
    }
    if (!found) {
      // A known path with the wrong method ends here too, as 404 and not 405. finish() writes the
      // body.
      res.status = 404;
    } else if (jsonNestingDeeperThan(req.body, kMaxJsonDepth)) {
      // Checked before the handler can parse the body, for every matched route and whatever the
      // Content-Type.
      sendStatusError(req, res, 400,
                      "JSON body nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } else {
      req.matches.clear();
      for (const auto& part : match) {
        req.matches.emplace_back(part.str());
      }
      found->handler(req, res);
    }
  } catch (const std::exception& e) {
    failed(e.what());
  } catch (...) {
    failed("unknown exception");
  }
  finish(req, res);
}

// Only 413 has a text that depends on the configuration; the empty string for other statuses makes
// sendStatusError() fall back to statusMessage().
std::string HttpRouter::defaultMessage(int status) const {
  return status == 413 ? "Request body larger than " + std::to_string(maxBodyBytes_) + " bytes"
                       : std::string();
}

void HttpRouter::finish(const HttpRequest& req, HttpResponse& res) const {
  // An error that already has a text or a file keeps it; only bare statuses, such as the 416 from
  // sendFile(), are filled in.
  if (res.status >= 400 && res.body.empty() && !res.file) {
    sendStatusError(req, res, res.status, defaultMessage(res.status));
  }
  if (logRequests_) {
    logInfo(req.method + " " + req.path + " " + std::to_string(res.status));
  }
}

HttpResponse HttpRouter::refuse(const HttpRequest& req,
                                int status,
                                const std::string& message) const {
  HttpResponse res;
  if (cors_) {
    cors_->apply(req, res);  // a preflight refused here still gets the refusal, not its 204
  }
  // The caller's message comes first, then the configured limit for 413, then the general text for
  // the status.
  sendStatusError(req, res, status, message.empty() ? defaultMessage(status) : message);
  finish(req, res);
  return res;
}

}  // namespace veltumo
