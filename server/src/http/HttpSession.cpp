#include "http/HttpSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "common/Log.h"
#include "http/FieldList.h"

namespace veltumo {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using boost::beast::error_code;
using tcp = net::ip::tcp;

// After the last answer on a connection the server reads (and drops) at most this much more,
// then holds the connection without reading until the client closes or this time has passed:
// closing with unread data resets the connection at once, and a client still busy sending would
// lose the answer before it reads it.
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr std::chrono::seconds kLingerTime{2};

// Beyond the header, the read buffer holds at most one read's worth of body bytes.
constexpr std::size_t kReadSlack = 64 * 1024;

// True when every element of a comma-separated field (over all its lines) is `allowed`.
bool onlyToken(const http::fields& fields, http::field name, std::string_view allowed) {
  const auto [begin, end] = fields.equal_range(name);
  for (auto it = begin; it != end; ++it) {
    if (!forEachListElement(it->value(), [allowed](std::string_view token) {
          return sameFieldName(token, allowed);
        })) {
      return false;
    }
  }
  return true;
}

bool answerHasNoBody(int status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

HttpSession::HttpSession(tcp::socket socket, const SessionShared& shared)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      shared_(shared),
      buffer_(std::max(shared.limits.maxHeaderBytes, kReadSlack) + kReadSlack) {
  error_code ec;
  const auto endpoint = socket_.remote_endpoint(ec);
  if (!ec) {
    peer_ = endpoint.address().to_string();
  }
}

void HttpSession::start() {
  net::post(socket_.get_executor(), [self = shared_from_this()] {
    self->waitForRequest(std::chrono::seconds(self->shared_.limits.headerTimeoutSeconds));
  });
}

// The deadline of a new connection is the header deadline, counted from the connection;
// between requests it is the keep-alive timeout, and the header deadline starts again with the
// next request's first byte.
void HttpSession::waitForRequest(std::chrono::seconds limit) {
  if (buffer_.size() > 0) {  // the client sent the next request early
    arm(std::chrono::seconds(shared_.limits.headerTimeoutSeconds));
    readHeader();
    return;
  }
  buffer_.clear();
  buffer_.shrink_to_fit();  // an idle connection holds no buffer
  arm(limit);
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
    if (ec || self->timedOut_) {
      self->close();
      return;
    }
    if (!self->firstRequest_) {
      self->arm(std::chrono::seconds(self->shared_.limits.headerTimeoutSeconds));
    }
    self->readHeader();
  });
}

void HttpSession::readHeader() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(shared_.limits.maxHeaderBytes));
  parser_->body_limit(shared_.maxBodyBytes);
  request_ = HttpRequest{};
  headRequest_ = false;
  version_ = 11;
  http::async_read_header(
      socket_, buffer_, *parser_,
      [self = shared_from_this()](error_code ec, std::size_t) { self->onHeader(ec); });
}

void HttpSession::onHeader(error_code ec) {
  firstRequest_ = false;
  if (timedOut_ || ec == http::error::end_of_stream || ec == net::error::operation_aborted ||
      ec == http::error::partial_message || ec == net::error::connection_reset) {
    close();
    return;
  }
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
    refuse(431);
    return;
  }

  const auto& message = parser_->get();
  request_.method = std::string(message.method_string());
  request_.target = std::string(message.target());
  request_.remote_addr = peer_;
  for (const auto& field : message) {
    request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  const auto question = request_.target.find('?');
  request_.path = decodePathPart(std::string_view(request_.target).substr(0, question));
  if (question != std::string::npos) {
    request_.params = decodeQueryParams(std::string_view(request_.target).substr(question + 1));
  }
  headRequest_ = message.method() == http::verb::head;
  version_ = message.version() == 10 ? 10 : 11;

  if (ec == http::error::body_limit) {  // a Content-Length above the limit
    refuse(413);
    return;
  }
  if (ec || request_.target.empty() || request_.target.front() != '/') {
    refuse(400);
    return;
  }
  if (!onlyToken(message, http::field::content_encoding, "identity")) {
    refuse(415, "Compressed request bodies are not accepted (Content-Encoding)");
    return;
  }
  // Transfer codings other than chunked (gzip, deflate, ...) are not undone by the server.
  if (!onlyToken(message, http::field::transfer_encoding, "chunked")) {
    refuse(501, "Transfer-Encoding other than chunked is not supported");
    return;
  }
  if (parser_->is_done()) {
    dispatch();
    return;
  }
  if (sameFieldName(message[http::field::expect], "100-continue")) {
    sendContinue();
    return;
  }
  readBody();
}

void HttpSession::sendContinue() {
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  arm(std::chrono::seconds(shared_.limits.sendTimeoutSeconds));
  net::async_write(socket_, net::buffer(kContinue.data(), kContinue.size()),
                   [self = shared_from_this()](error_code ec, std::size_t) {
                     if (ec || self->timedOut_) {
                       self->close();
                       return;
                     }
                     self->readBody();
                   });
}

void HttpSession::readBody() {
  arm(std::chrono::seconds(shared_.limits.bodyTimeoutSeconds));
  http::async_read(socket_, buffer_, *parser_,
                   [self = shared_from_this()](error_code ec, std::size_t) { self->onBody(ec); });
}

void HttpSession::onBody(error_code ec) {
  if (timedOut_) {
    timedOut_ = false;
    refuse(408);
    return;
  }
  if (ec == http::error::body_limit) {
    refuse(413);
    return;
  }
  if (ec == http::error::partial_message || ec == net::error::eof ||
      ec == net::error::connection_reset || ec == net::error::operation_aborted) {
    close();
    return;
  }
  if (ec) {
    refuse(400);
    return;
  }
  dispatch();
}

void HttpSession::dispatch() {
  disarm();
  const bool keepAlive = parser_->get().keep_alive();
  request_.body = std::move(parser_->get().body());
  parser_.reset();
  auto self = shared_from_this();
  const bool queued = shared_.workers.trySubmit([self, keepAlive] {
    HttpResponse answer;
    self->shared_.router.handle(self->request_, answer);
    net::post(self->socket_.get_executor(),
              [self, keepAlive, answer = std::move(answer)]() mutable {
                self->send(std::move(answer), keepAlive);
              });
  });
  if (!queued) {
    HttpResponse busy = shared_.router.refuse(request_, 503);
    busy.set_header("Retry-After", "1");
    send(std::move(busy), keepAlive);
  }
}

void HttpSession::refuse(int status, const std::string& message) {
  disarm();
  // The rest of the request is unread: the connection cannot carry another one.
  send(shared_.router.refuse(request_, status, message), false);
}

void HttpSession::send(HttpResponse answer, bool keepAlive) {
  keepAlive_ = keepAlive;
  response_ = std::make_unique<Response>();
  response_->version(version_);
  response_->result(static_cast<unsigned>(answer.status));
  for (const auto& [name, value] : answer.headers) {
    response_->insert(name, value);
  }
  response_->keep_alive(keepAlive);
  if (!answerHasNoBody(answer.status)) {
    response_->content_length(answer.contentLength());
    if (!headRequest_) {
      response_->body().text = std::move(answer.body);
      response_->body().file = std::move(answer.file);
    }
  }
  serializer_.emplace(*response_);
  writeSome();
}

void HttpSession::writeSome() {
  arm(std::chrono::seconds(shared_.limits.sendTimeoutSeconds));
  http::async_write_some(
      socket_, *serializer_,
      [self = shared_from_this()](error_code ec, std::size_t) { self->onWritten(ec); });
}

void HttpSession::onWritten(error_code ec) {
  if (ec || timedOut_) {
    close();
    return;
  }
  if (!serializer_->is_done()) {
    writeSome();
    return;
  }
  disarm();
  serializer_.reset();
  response_.reset();
  request_ = HttpRequest{};
  if (keepAlive_) {
    waitForRequest(std::chrono::seconds(shared_.limits.keepAliveTimeoutSeconds));
  } else {
    linger();
  }
}

void HttpSession::linger() {
  error_code ec;
  socket_.shutdown(tcp::socket::shutdown_send, ec);
  if (ec) {
    close();
    return;
  }
  buffer_.clear();
  buffer_.shrink_to_fit();
  drainBuffer_ = std::make_unique<std::array<char, 4096>>();
  arm(kLingerTime);
  drain();
}

void HttpSession::drain() {
  socket_.async_read_some(net::buffer(*drainBuffer_),
                          [self = shared_from_this()](error_code ec, std::size_t bytes) {
                            self->drained_ += bytes;
                            if (ec || self->timedOut_) {
                              self->close();
                            } else if (self->drained_ < kLingerBytes) {
                              self->drain();
                            }
                            // Otherwise nothing is read any more: the armed linger timer holds
                            // the last reference, and the connection closes when it fires.
                          });
}

void HttpSession::close() {
  disarm();
  error_code ec;
  socket_.close(ec);
}

void HttpSession::arm(std::chrono::seconds limit) {
  const unsigned deadline = ++deadline_;
  timedOut_ = false;
  timer_.expires_after(limit);
  timer_.async_wait([self = shared_from_this(), deadline](error_code ec) {
    if (ec || deadline != self->deadline_) {
      return;
    }
    self->timedOut_ = true;
    error_code ignored;
    self->socket_.cancel(ignored);
  });
}

void HttpSession::disarm() {
  ++deadline_;
  timer_.cancel();
}

}  // namespace veltumo
