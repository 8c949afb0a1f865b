#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "common/Result.h"
#include "http/Cors.h"
#include "http/HttpRouter.h"
#include "http/ServerContext.h"

namespace veltumo {

// Paths that belong to the API (never answered with the web edition's index.html).
bool isApiPath(const std::string& path);

// Sets up what every route shares (see HttpRouter): CORS, error bodies, the body limit in the
// 413 message and the request log.
void configureHttpServer(HttpRouter& router,
                         const ServerContext& context,
                         std::shared_ptr<const CorsPolicy> cors);

// The HTTP/1.1 server: a few I/O threads drive every connection (see HttpSession), the route
// handlers run on a bounded worker pool behind them.
class HttpServer {
 public:
  HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  // Binds host:port (0 picks a free port) and listens with the system's largest backlog. The
  // port is never shared (no SO_REUSEPORT): while another server listens on it this fails with a
  // message saying so. Answers the bound port.
  Result<int, std::string> listen(const std::string& host, int port);

  // Serves connections until stop(): config.http.ioThreads I/O threads, config.threads workers
  // with config.http.maxQueuedRequests places in their queue. Returns once every thread has
  // ended; at once when stop() came first.
  void run(const HttpRouter& router, const Config& config);

  // From any thread, at any time; idempotent.
  void stop();

  bool isRunning() const { return running_; }

 private:
  void accept();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> running_{false};
  struct Serving;
  std::unique_ptr<Serving> serving_;
};

}  // namespace veltumo
