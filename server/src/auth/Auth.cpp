/*
 * Connects the /auth/v1 paths to their handler functions and gives all of them one shared
 * AuthService. A request passes through a wrapper that calls the handler with that service and
 * turns an escaping standard exception into a JSON 500 answer. The context is taken by reference
 * and must outlive the registered routes.
 */
#include "auth/Auth.h"

#include <memory>

#include "auth/AuthService.h"
#include "common/Log.h"
#include "http/ServerContext.h"

namespace veltumo {

void registerAuthRoutes(HttpRouter& server, ServerContext& context) {
  // The handlers share one service for the life of the server.
  auto service = std::make_shared<auth::AuthService>(context);
  // The returned callable holds its own copy of the shared pointer, so the service lives until the
  // server drops the last route.
  auto route = [service](auth::AuthHandler handler) {
    return [service, handler](const HttpRequest& req, HttpResponse& res) {
      try {
        handler(*service, req, res);
      } catch (const std::exception& error) {
        // The exception text goes to the log only, and the client gets a fixed message.
        logError(std::string("auth: request failed: ") + error.what());
        auth::sendAuthError(res, {500, "unexpected_failure", "Unexpected failure"});
      }
    };
  };
  server.Post("/auth/v1/signup", route(auth::handleSignUp));
  server.Post("/auth/v1/token", route(auth::handleToken));
  server.Post("/auth/v1/otp", route(auth::handleOtp));
  // Both paths share one handler, so a change to handleOtp affects magiclink too.
  server.Post("/auth/v1/magiclink", route(auth::handleOtp));
  server.Post("/auth/v1/recover", route(auth::handleRecover));
  server.Get("/auth/v1/verify", route(auth::handleVerifyLink));
  server.Post("/auth/v1/verify", route(auth::handleVerifyPost));
  server.Get("/auth/v1/user", route(auth::handleGetUser));
  server.Put("/auth/v1/user", route(auth::handleUpdateUser));
  server.Post("/auth/v1/logout", route(auth::handleLogout));
  server.Get("/auth/v1/authorize", route(auth::handleAuthorize));
  server.Get("/auth/v1/callback", route(auth::handleCallback));
  server.Get("/auth/v1/settings", route(auth::handleSettings));
  server.Get("/auth/v1/health", route(auth::handleHealth));
  logInfo(std::string("auth: mail ") +
          (context.config.smtp.configured() ? "goes out through SMTP"
                                            : "is written to DATA_DIR/outbox") +
          "; Google sign-in is " + (context.config.google.enabled() ? "enabled" : "disabled"));
}

}  // namespace veltumo
