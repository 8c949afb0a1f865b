#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltumo {

// One part of the path that a route's pattern captured; `str()` as the route handlers read it.
class PathMatch {
 public:
  explicit PathMatch(std::string text) : text_(std::move(text)) {}
  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }

 private:
  std::string text_;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A request as the route handlers see it, read completely (body included) before a handler runs.
struct HttpRequest {
  std::string method;       // "GET", "POST", ... as sent; HEAD requests reach the GET routes
  std::string target;       // the raw request target: path and query, as sent
  std::string path;         // the target's path, percent-decoded
  std::string body;         // at most the server's body limit
  std::string remote_addr;  // the socket peer, never a forwarding header
  HttpHeaders headers;      // in the order received, names as sent
  std::vector<std::pair<std::string, std::string>> params;  // the query, decoded, in order
  std::vector<PathMatch> matches;  // [0] the whole path, then the route pattern's groups

  // The field's value; a field sent several times gives its values joined by ", " (one list,
  // as HTTP defines repeated fields). Names compare case-insensitively. Empty when absent.
  std::string get_header_value(std::string_view name) const;
  bool has_header(std::string_view name) const;

  // Query parameters: the first value of a name, empty when absent.
  bool has_param(std::string_view name) const;
  std::string get_param_value(std::string_view name) const;
};

// "%2e%2e" → ".."; '+' stays itself (paths do not use the form encoding). A bad escape is kept.
std::string decodePathPart(std::string_view text);

// "a=1&b=%20x+y" → {{"a","1"},{"b"," x y"}}: names and values percent-decoded, '+' a space.
std::vector<std::pair<std::string, std::string>> decodeQueryParams(std::string_view query);

// Compares ASCII names ignoring case, as HTTP field names compare.
bool sameFieldName(std::string_view a, std::string_view b);

}  // namespace veltumo
