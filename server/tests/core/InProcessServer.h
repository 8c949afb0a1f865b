/*
 * Runs the server on a thread of the test process, so that tests reach their routes over real TCP.
 * The constructor listens, completes the configuration, registers routes, starts the thread and
 * returns once the server reports that it is running. The destructor stops the server and then
 * joins the thread.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "config/Config.h"
#include "core/HttpTestClient.h"
#include "db/PgPool.h"
#include "http/Cors.h"
#include "http/HttpRouter.h"
#include "http/HttpServer.h"
#include "http/ServerContext.h"

namespace veltumo::testing {

// An HTTP server on a free loopback port inside the test process, set up like the real one
// (configureHttpServer) with the routes a test registers. Stops when destroyed.
class InProcessServer {
 public:
  using Registrar = std::function<void(HttpRouter&, ServerContext&)>;

  InProcessServer(Config config, const std::string& conninfo, const Registrar& registerRoutes)
      : pool_(conninfo, 4) {
    config.logRequests = false;
    // Port 0 lets the system pick a free port. Listening therefore comes before
    // finishConfigForPort(), which needs the number.
    auto port = server_.listen("127.0.0.1", 0);
    if (!port) {
      throw std::runtime_error(port.error());
    }
    port_ = *port;
    finishConfigForPort(config, port_);
    context_ = std::make_unique<ServerContext>(ServerContext{std::move(config), pool_});
    configureHttpServer(router_, *context_,
                        std::make_shared<CorsPolicy>(context_->config.corsOrigins));
    registerRoutes(router_, *context_);
    // Started last, so the routes are all registered before the server thread uses the router.
    thread_ = std::thread([this] { server_.run(router_, context_->config); });
    while (!server_.isRunning()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;
  ~InProcessServer() {
    // The order matters: join() waits for run() to return.
    server_.stop();
    thread_.join();
  }

  HttpClient client() const {
    HttpClient c("127.0.0.1", port_);
    c.set_read_timeout(30, 0);
    return c;
  }
  int port() const { return port_; }
  ServerContext& context() { return *context_; }

 private:
  HttpServer server_;
  HttpRouter router_;
  PgPool pool_;
  int port_ = 0;
  std::unique_ptr<ServerContext> context_;
  std::thread thread_;
};

}  // namespace veltumo::testing
