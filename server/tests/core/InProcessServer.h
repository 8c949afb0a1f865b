#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <httplib.h>

#include "config/Config.h"
#include "db/PgPool.h"
#include "http/Cors.h"
#include "http/HttpServer.h"
#include "http/ServerContext.h"

namespace veltumo::testing {

// An HTTP server on a free loopback port inside the test process, set up like the real one
// (configureHttpServer) with the routes a test registers. Stops when destroyed.
class InProcessServer {
 public:
  using Registrar = std::function<void(httplib::Server&, ServerContext&)>;

  InProcessServer(Config config, const std::string& conninfo, const Registrar& registerRoutes)
      : pool_(conninfo, 4) {
    config.logRequests = false;
    prepareListener(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    finishConfigForPort(config, port_);
    context_ = std::make_unique<ServerContext>(ServerContext{std::move(config), pool_});
    configureHttpServer(server_, *context_,
                        std::make_shared<CorsPolicy>(context_->config.corsOrigins));
    registerRoutes(server_, *context_);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;
  ~InProcessServer() {
    server_.stop();
    thread_.join();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(30, 0);
    return c;
  }
  int port() const { return port_; }
  ServerContext& context() { return *context_; }

 private:
  httplib::Server server_;
  PgPool pool_;
  int port_ = 0;
  std::unique_ptr<ServerContext> context_;
  std::thread thread_;
};

}  // namespace veltumo::testing
