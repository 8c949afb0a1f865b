#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltumo::auth {

// The parts of an absolute URL that the allow-list compares. Scheme and host are lower case.
struct UrlParts {
  std::string scheme;
  std::optional<std::string> userinfo;  // present (even empty) when the URL has an "@"
  std::string host;
  std::string port;  // empty when absent
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// Splits "scheme://authority/path?query#fragment". Refuses URLs without an authority, with
// white space, control characters, backslashes or non-ASCII bytes.
std::optional<UrlParts> parseUrl(std::string_view url);

// Whether `candidate` may receive tokens or codes. An entry without a path (or with "/") allows
// every path of its origin; an entry with a path allows exactly that path (or, when the entry
// ends with "/", paths below it). Scheme, host and port must match exactly (default ports
// normalised); user info and fragments are refused.
bool isRedirectAllowed(std::string_view candidate, const std::vector<std::string>& allowList);

// The redirect target of an e-mail link or OAuth round trip: the requested one when allowed,
// else the site URL.
std::string chooseRedirect(std::string_view requested,
                           const std::vector<std::string>& allowList,
                           const std::string& siteUrl);

}  // namespace veltumo::auth
