#include "http/HttpServer.h"

#include <array>
#include <exception>
#include <string_view>

#include "common/Log.h"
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
    case 413:
      return "Request body too large";
    case 414:
      return "Request URI too long";
    case 416:
      return "Range not satisfiable";
    default:
      return status >= 500 ? "Internal server error" : "Request failed";
  }
}

std::string statusCode(int status) {
  switch (status) {
    case 404:
      return "not_found";
    case 413:
      return "payload_too_large";
    case 405:
      return "method_not_allowed";
    default:
      return status >= 500 ? "internal_error" : "bad_request";
  }
}

}  // namespace

bool isApiPath(const std::string& path) {
  static constexpr std::array<std::string_view, 4> kPrefixes = {"/rest/", "/auth/", "/functions/",
                                                                "/storage/"};
  for (auto prefix : kPrefixes) {
    if (path.rfind(prefix, 0) == 0 || path + "/" == prefix) {
      return true;
    }
  }
  return false;
}

void prepareListener(httplib::Server& server) {
  server.set_tcp_nodelay(true);
}

void configureHttpServer(httplib::Server& server,
                         const ServerContext& context,
                         std::shared_ptr<const CorsPolicy> cors) {
  const auto threads = static_cast<std::size_t>(context.config.threads);
  // httplib owns the queue it gets from this factory and deletes it on shutdown.
  server.new_task_queue = [threads] {
    return std::make_unique<httplib::ThreadPool>(threads).release();
  };
  server.set_keep_alive_max_count(10000);
  server.set_keep_alive_timeout(5);
  server.set_read_timeout(30, 0);
  server.set_write_timeout(30, 0);
  server.set_payload_max_length(context.config.maxBodyBytes);

  server.set_pre_routing_handler([cors](const httplib::Request& req, httplib::Response& res) {
    return cors->apply(req, res) ? httplib::Server::HandlerResponse::Handled
                                 : httplib::Server::HandlerResponse::Unhandled;
  });

  const std::size_t maxBody = context.config.maxBodyBytes;
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [maxBody](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty() || res.status < 400) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        HttpError error{res.status, statusCode(res.status), statusMessage(res.status), "", ""};
        if (res.status == 413) {
          error.message = "Request body larger than " + std::to_string(maxBody) + " bytes";
        }
        if (req.path.rfind("/functions/", 0) == 0) {
          // Function callers read the failure code from "error".
          sendJson(res, error.status, {{"error", error.code}, {"message", error.message}});
        } else {
          sendError(res, error);
        }
        return httplib::Server::HandlerResponse::Handled;
      }));

  server.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
          if (ep) {
            std::rethrow_exception(ep);
          }
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        logError("handler failed: " + req.method + " " + req.path + ": " + what);
        sendError(res, HttpError{500, "internal_error", "Internal server error", "", ""});
      });

  if (context.config.logRequests) {
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      logInfo(req.method + " " + req.path + " " + std::to_string(res.status));
    });
  }
}

}  // namespace veltumo
