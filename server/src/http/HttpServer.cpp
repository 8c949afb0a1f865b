/*
 * Accepts TCP connections and hands each one to an HttpSession. listen() must succeed before
 * run(), which blocks its caller until stop() and lends that thread to the I/O work. The I/O
 * threads share one io_context, while handlers run on the worker pool in Serving, whose queue is
 * bounded. One accept, or one retry timer, is pending at a time, so the accept state needs no
 * lock.
 */
#include "http/HttpServer.h"

#include <array>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "common/Log.h"
#include "http/HttpSession.h"
#include "http/WorkerPool.h"

namespace veltumo {
namespace {

namespace net = boost::asio;
using boost::system::error_code;
using tcp = net::ip::tcp;

}  // namespace

bool isApiPath(const std::string& path) {
  static constexpr std::array<std::string_view, 4> kPrefixes = {"/rest/", "/auth/", "/functions/",
                                                                "/storage/"};
  for (auto prefix : kPrefixes) {
    // The second test accepts a prefix without its final slash: "/rest" is an API path, "/restful"
    // is not.
    if (path.rfind(prefix, 0) == 0 || path + "/" == prefix) {
      return true;
    }
  }
  return false;
}

void configureHttpServer(HttpRouter& router,
                         const ServerContext& context,
                         std::shared_ptr<const CorsPolicy> cors) {
  router.setCors(std::move(cors));
  router.setLogRequests(context.config.logRequests);
  router.setMaxBodyBytes(context.config.maxBodyBytes);
}

// What exists only while the server runs.
struct HttpServer::Serving {
  Serving(net::io_context& io, const HttpRouter& router, const Config& config)
      : workers(static_cast<std::size_t>(config.threads),
                static_cast<std::size_t>(config.http.maxQueuedRequests)),
        shared{router, workers, config.http, config.maxBodyBytes},
        acceptRetry(io) {}

  // Declared before shared, which is built from it: members are initialised in declaration order.
  WorkerPool workers;
  SessionShared shared;
  net::steady_timer acceptRetry;
  std::chrono::steady_clock::time_point lastAcceptWarning{};
};

HttpServer::HttpServer() : acceptor_(io_) {}

HttpServer::~HttpServer() {
  // stop() only signals and does not wait, so run() must have returned before the server is
  // destroyed.
  stop();
}

Result<int, std::string> HttpServer::listen(const std::string& host, int port) {
  const std::string where = host + ":" + std::to_string(port);
  error_code ec;
  tcp::endpoint endpoint;
  // A literal IP address needs no name lookup; anything else goes to the resolver, and the first
  // endpoint found is used.
  const auto address = net::ip::make_address(host, ec);
  if (!ec) {
    endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
  } else {
    tcp::resolver resolver(io_);
    const auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty()) {
      return fail("cannot listen on " + where + ": unknown host");
    }
    endpoint = found.begin()->endpoint();
  }
  // Each step runs only if the earlier ones succeeded, so ec keeps the first failure. The option
  // has to be set before bind to have an effect.
  acceptor_.open(endpoint.protocol(), ec);
  // SO_REUSEADDR only lets a restart bind while old connections linger in TIME_WAIT; Linux still
  // refuses a second listener on the port. SO_REUSEPORT, which would share it, is never set.
  if (!ec) {
    acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  }
  if (!ec) {
    acceptor_.bind(endpoint, ec);
  }
  if (!ec) {
    acceptor_.listen(net::socket_base::max_listen_connections, ec);
  }
  if (ec == net::error::address_in_use) {
    error_code ignored;
    acceptor_.close(ignored);
    return fail("cannot listen on " + where +
                ": the address is already in use (is another server running on this port?)");
  }
  if (ec) {
    // A separate code, so that closing does not overwrite ec, whose message is reported next.
    error_code ignored;
    acceptor_.close(ignored);
    return fail("cannot listen on " + where + ": " + ec.message());
  }
  // Read back from the socket, because for port 0 the system picks the number during bind.
  return static_cast<int>(acceptor_.local_endpoint().port());
}

void HttpServer::run(const HttpRouter& router, const Config& config) {
  if (stopped_ || !acceptor_.is_open()) {
    return;
  }
  serving_ = std::make_unique<Serving>(io_, router, config);
  running_ = true;
  // Has to come before io_.run(), which returns at once when no work is pending.
  accept();
  std::vector<std::thread> threads;
  // Starts at 1 because the calling thread serves too: with ioThreads 4, three threads are
  // created.
  for (int i = 1; i < config.http.ioThreads; ++i) {
    threads.emplace_back([this] { io_.run(); });
  }
  io_.run();
  for (auto& thread : threads) {
    thread.join();
  }
  error_code ignored;
  // By now every I/O thread has ended, so no accept handler can be using the acceptor.
  acceptor_.close(ignored);
  // Running handlers finish; their answers go nowhere, since the connections are not served
  // any more.
  serving_->workers.stop();
  running_ = false;
}

void HttpServer::stop() {
  // The flag stops a run() that has not started yet. One already past its check finds io_ stopped,
  // and as nothing calls restart(), its io_.run() returns at once.
  stopped_ = true;
  io_.stop();
}

void HttpServer::accept() {
  // Every socket gets a strand of its own, so the handlers of one connection never overlap
  // although several threads run io_.
  acceptor_.async_accept(net::make_strand(io_), [this](error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) {
      return;
    }
    if (ec) {
      // Out of file descriptors, most likely: try again shortly instead of spinning.
      const auto now = std::chrono::steady_clock::now();
      if (now - serving_->lastAcceptWarning > std::chrono::seconds(1)) {
        serving_->lastAcceptWarning = now;
        logWarn("accepting a connection failed: " + ec.message());
      }
      // No new accept is issued until the timer fires, so a lasting failure costs about ten tries
      // a second and at most one warning in that time.
      serving_->acceptRetry.expires_after(std::chrono::milliseconds(100));
      serving_->acceptRetry.async_wait([this](error_code waited) {
        if (!waited) {
          accept();
        }
      });
      return;
    }
    error_code ignored;
    // Small answers leave at once instead of waiting for the client's delayed acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    // Nothing here keeps the session: start() posts a handler that owns a reference, and later
    // pending operations carry it on.
    std::make_shared<HttpSession>(std::move(socket), serving_->shared)->start();
    accept();
  });
}

}  // namespace veltumo
