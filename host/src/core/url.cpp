#include "core/url.h"

#include <algorithm>
#include <cctype>

namespace veltumo {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The cast to unsigned char is needed because std::isalpha is undefined for negative values other
// than EOF.
bool validScheme(std::string_view scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) {
    return false;
  }
  return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

bool validHost(std::string_view host) {
  if (host.empty()) {
    return false;
  }
  // A bracketed address needs something between its brackets, so "[]" fails. Only the characters
  // are checked, not whether they form a real IPv6 address.
  if (host.front() == '[') {
    return host.back() == ']' && host.size() > 2 &&
           std::all_of(host.begin() + 1, host.end() - 1,
                       [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
  }
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
  });
}

}  // namespace

// A written port wins over the scheme's default; 0 means that neither is known.
int Url::effectivePort() const {
  if (port) {
    return *port;
  }
  if (scheme == "https") {
    return 443;
  }
  if (scheme == "http") {
    return 80;
  }
  return 0;
}

std::optional<Url> parseUrl(std::string_view text) {
  // Refused anywhere in the text rather than trimmed or escaped. Browsers read a backslash as a
  // slash in web addresses, so accepting it could give two readers different hosts.
  if (std::any_of(text.begin(), text.end(),
                  [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; })) {
    return std::nullopt;
  }
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(colon + 1, 2) != "//") {
    return std::nullopt;
  }
  Url url;
  if (!validScheme(text.substr(0, colon))) {
    return std::nullopt;
  }
  url.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 3);

  // The fragment goes first because it may hold a question mark: "#b?c" is all fragment and no
  // query. Both go before the search for a slash, so one inside a query cannot end the authority.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));

  // The last @ separates the user info, so "a@b@host" gives the host "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    url.hasUserInfo = true;
    url.userInfo = std::string(authority.substr(0, at));
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  const auto closing = authority.rfind(']');
  const auto portColon = authority.rfind(':');
  // A colon inside brackets belongs to the address: "[::1]" has no port, while "[::1]:8080" has
  // its last colon after the bracket and gives 8080.
  if (portColon != std::string_view::npos &&
      (closing == std::string_view::npos || portColon > closing)) {
    host = authority.substr(0, portColon);
    const std::string_view digits = authority.substr(portColon + 1);
    // A colon with nothing after it is accepted and leaves the port unset.
    if (!digits.empty()) {
      // Five digits at most keep std::stoi from overflowing; 99999 gets this far and fails the
      // range test below.
      if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(),
                                            [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
      }
      const int port = std::stoi(std::string(digits));
      if (port > 65535) {
        return std::nullopt;
      }
      url.port = port;
    }
  }
  if (!validHost(host)) {
    return std::nullopt;
  }
  url.host = lower(host);
  return url;
}

}  // namespace veltumo
