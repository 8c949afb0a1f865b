/*
 * Sends HTTP/1.1 requests over Boost.Beast and gives back the status, body and headers, or nothing
 * on failure. The verb methods all pass through send(), which calls connect() when no open
 * connection is kept, writes the request, reads the answer and copies it into a ClientResponse.
 * Asynchronous steps are started and then driven by runToCompletion(), so a handler's error code
 * is set before the next line reads it. The io_context, stream and read buffer carry over between
 * requests, so one client must not be used by two threads at once.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include "http/HttpRequest.h"

namespace veltumo::testing {

using Headers = std::multimap<std::string, std::string>;

// An answer as a test reads it.
struct ClientResponse {
  int status = 0;
  std::string body;
  Headers headers;

  // Scans the entries because the multimap's own lookup would need the exact spelling of the key.
  // The first match wins when a field is repeated. An absent field and a field with an empty value
  // both give "", so use has_header() to tell them apart.
  std::string get_header_value(const std::string& name) const {
    for (const auto& [field, value] : headers) {
      if (sameFieldName(field, name)) {
        return value;
      }
    }
    return {};
  }
  bool has_header(const std::string& name) const {
    for (const auto& field : headers) {
      if (sameFieldName(field.first, name)) {
        return true;
      }
    }
    return false;
  }
};

// A small blocking HTTP/1.1 client for tests and benchmarks. A request that fails (no
// connection, a timeout, a malformed answer) gives nothing. With keep-alive on, one connection
// serves the requests one after the other; otherwise each request has its own.
class HttpClient {
 public:
  HttpClient(std::string host, int port) : host_(std::move(host)), port_(port) {}
  // "http://HOST:PORT" (a trailing path is ignored).
  explicit HttpClient(const std::string& url) {
    std::string rest = url.rfind("http://", 0) == 0 ? url.substr(7) : url;
    rest = rest.substr(0, rest.find('/'));
    const auto colon = rest.rfind(':');
    host_ = rest.substr(0, colon);
    // Without a colon the substr above kept the whole text as the host, and the port falls back to
    // 80. A port that doesn't start with a number makes std::stoi throw.
    port_ = colon == std::string::npos ? 80 : std::stoi(rest.substr(colon + 1));
  }

  // The limit applies to the write and to the read separately, so one attempt may take up to twice
  // this long. The unnamed second argument is ignored.
  void set_read_timeout(int seconds, int = 0) { timeout_ = std::chrono::seconds(seconds); }
  void set_connection_timeout(int seconds, int = 0) {
    connectTimeout_ = std::chrono::seconds(seconds);
  }
  void set_keep_alive(bool on) { keepAlive_ = on; }

  std::optional<ClientResponse> Get(const std::string& path, const Headers& headers = {}) {
    return send("GET", path, headers, "", "");
  }
  std::optional<ClientResponse> Head(const std::string& path, const Headers& headers = {}) {
    return send("HEAD", path, headers, "", "");
  }
  std::optional<ClientResponse> Options(const std::string& path, const Headers& headers = {}) {
    return send("OPTIONS", path, headers, "", "");
  }
  std::optional<ClientResponse> Post(const std::string& path,
                                     const Headers& headers,
                                     const std::string& body,
                                     const std::string& contentType) {
    return send("POST", path, headers, body, contentType);
  }
  std::optional<ClientResponse> Post(const std::string& path,
                                     const std::string& body,
                                     const std::string& contentType) {
    return send("POST", path, {}, body, contentType);
  }
  std::optional<ClientResponse> Patch(const std::string& path,
                                      const Headers& headers,
                                      const std::string& body,
                                      const std::string& contentType) {
    return send("PATCH", path, headers, body, contentType);
  }
  std::optional<ClientResponse> Patch(const std::string& path,
                                      const std::string& body,
                                      const std::string& contentType) {
    return send("PATCH", path, {}, body, contentType);
  }
  std::optional<ClientResponse> Delete(const std::string& path, const Headers& headers = {}) {
    return send("DELETE", path, headers, "", "");
  }
  // The content type is sent only when the body is not empty, since send() doesn't list DELETE
  // among the methods that get a payload regardless.
  std::optional<ClientResponse> Delete(const std::string& path,
                                       const Headers& headers,
                                       const std::string& body,
                                       const std::string& contentType) {
    return send("DELETE", path, headers, body, contentType);
  }

 private:
  std::optional<ClientResponse> send(const std::string& method,
                                     const std::string& path,
                                     const Headers& headers,
                                     const std::string& body,
                                     const std::string& contentType) {
    namespace http = boost::beast::http;
    boost::beast::error_code ec;
    // The second pass is reached only after a failure on a reused connection. The stream has been
    // reset by then, so that pass connects afresh and any failure in it is final.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // A kept connection may have been closed by the server meanwhile: one retry on a new one.
      const bool reused = stream_ && stream_->socket().is_open();
      if (!reused && !connect()) {
        return std::nullopt;
      }
      http::request<http::string_body> req;
      req.method_string(method);
      req.target(path);
      req.version(11);
      req.set(http::field::host, host_ + ":" + std::to_string(port_));
      for (const auto& [name, value] : headers) {
        // insert() adds a field where set() would replace it, so names repeated in the multimap go
        // out as separate fields.
        req.insert(name, value);
      }
      // A POST with an empty body still goes through prepare_payload(), which then announces a
      // length of zero. A plain GET skips this and carries no payload fields.
      if (!body.empty() || method == "POST" || method == "PATCH" || method == "PUT") {
        if (!contentType.empty()) {
          req.set(http::field::content_type, contentType);
        }
        req.body() = body;
        // Must follow the assignment of the body, because the Content-Length is derived from it.
        req.prepare_payload();
      }
      req.keep_alive(keepAlive_);
      // Asynchronous steps run to completion here: only they honour the stream's deadline.
      stream_->expires_after(timeout_);
      http::async_write(*stream_, req, [&ec](boost::beast::error_code e, std::size_t) { ec = e; });
      runToCompletion();
      http::response_parser<http::string_body> parser;
      // No limit. (An empty limit, boost::none, refuses every body in Boost 1.74.)
      parser.body_limit(std::numeric_limits<std::uint64_t>::max());
      // An answer to HEAD may announce a Content-Length without sending a body. Without the skip
      // the parser would wait for those bytes until the deadline.
      parser.skip(method == "HEAD");
      if (!ec) {
        // Restarts the deadline, so the time spent writing isn't taken from the time allowed for
        // the answer.
        stream_->expires_after(timeout_);
        http::async_read(*stream_, buffer_, parser,
                         [&ec](boost::beast::error_code e, std::size_t) { ec = e; });
        runToCompletion();
      }
      // Covers errors of the write, which skips the read, as well as of the read. The stream is
      // dropped in both cases, since a half-finished exchange can't be followed by another
      // request.
      if (ec) {
        stream_.reset();
        if (reused) {
          continue;
        }
        return std::nullopt;
      }
      auto& message = parser.get();
      ClientResponse out;
      out.status = static_cast<int>(message.result_int());
      out.body = std::move(message.body());
      // Repeated fields each get their own entry, with the name spelled as the server sent it.
      for (const auto& field : message) {
        out.headers.emplace(std::string(field.name_string()), std::string(field.value()));
      }
      // The server can end the connection even when this side asked to keep it. Dropping the
      // stream here makes the next send() connect anew.
      if (!keepAlive_ || !message.keep_alive()) {
        stream_.reset();
      }
      return out;
    }
    return std::nullopt;
  }

  // Replaces any earlier stream. Name resolution is a plain blocking call made before the deadline
  // is set, so connectTimeout_ covers only the connecting itself.
  bool connect() {
    boost::beast::error_code ec;
    boost::asio::ip::tcp::resolver resolver(*io_);
    const auto endpoints = resolver.resolve(host_, std::to_string(port_), ec);
    if (ec) {
      return false;
    }
    stream_.emplace(*io_);
    // Bytes left over from an earlier connection would otherwise be parsed as the start of the
    // next answer.
    buffer_.clear();
    stream_->expires_after(connectTimeout_);
    stream_->async_connect(endpoints, [&ec](boost::beast::error_code e, const auto&) { ec = e; });
    runToCompletion();
    if (ec) {
      stream_.reset();
      return false;
    }
    // Small requests go out at once instead of being held back to be joined with later data. A
    // failure to set the option is ignored, as the connection works without it.
    stream_->socket().set_option(boost::asio::ip::tcp::no_delay(true), ec);
    return true;
  }

  void runToCompletion() {
    // Once run() has run out of work the io_context counts as stopped, and a further run() would
    // return without calling any handler until restart() is called.
    io_->restart();
    io_->run();
  }

  std::string host_;
  int port_ = 0;
  std::chrono::seconds timeout_{30};
  std::chrono::seconds connectTimeout_{10};
  bool keepAlive_ = false;
  // An io_context can't be moved, so it is held by pointer to keep the client movable, for
  // instance when returned by value. It is declared before stream_ so that it outlives the stream
  // that uses it.
  std::unique_ptr<boost::asio::io_context> io_ = std::make_unique<boost::asio::io_context>();
  std::optional<boost::beast::tcp_stream> stream_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace veltumo::testing
