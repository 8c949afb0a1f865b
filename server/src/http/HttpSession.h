#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>

#include "config/Config.h"
#include "http/HttpRouter.h"
#include "http/ResponseBody.h"
#include "http/WorkerPool.h"

namespace veltumo {

// What every connection of one server shares.
struct SessionShared {
  const HttpRouter& router;
  WorkerPool& workers;
  HttpLimits limits;
  std::size_t maxBodyBytes;
};

// One client connection, driven by completion handlers on the connection's strand:
//   wait for a request (keep-alive timeout; nothing allocated while idle) →
//   read the header (header deadline, size limit) → check framing and encoding →
//   read the body (body deadline, size limit on the bytes actually received) →
//   hand the request to the worker pool (503 when its queue is full) →
//   write the answer (a send timeout per step of progress) → next request or close.
// A refused request is answered and the connection closed after a short, bounded drain, so the
// client can read the answer.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, const SessionShared& shared);
  void start();

 private:
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<ResponseBody>;

  void waitForRequest(std::chrono::seconds limit);
  void readHeader();
  void onHeader(boost::beast::error_code ec);
  void sendContinue();
  void readBody();
  void onBody(boost::beast::error_code ec);
  void dispatch();
  void refuse(int status, const std::string& message = "");
  void send(HttpResponse answer, bool keepAlive);
  void writeSome();
  void onWritten(boost::beast::error_code ec);
  void linger();
  void drain();
  void close();

  void arm(std::chrono::seconds limit);
  void disarm();

  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer timer_;
  const SessionShared& shared_;
  std::string peer_;
  unsigned deadline_ = 0;  // the armed deadline; a fired timer of an older one does nothing
  bool timedOut_ = false;
  bool firstRequest_ = true;

  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  HttpRequest request_;  // the request being read; the header part also serves refusals
  bool headRequest_ = false;
  unsigned version_ = 11;  // answers go out in the request's HTTP version

  std::unique_ptr<Response> response_;
  std::optional<boost::beast::http::serializer<false, ResponseBody>> serializer_;
  bool keepAlive_ = false;

  std::unique_ptr<std::array<char, 4096>> drainBuffer_;
  std::size_t drained_ = 0;
};

}  // namespace veltumo
