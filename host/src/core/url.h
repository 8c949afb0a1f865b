// A small, strict reader of absolute hierarchical URLs (scheme://authority/path?query#fragment).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltumo {

struct Url {
  std::string scheme;  // lower case
  std::string userInfo;
  bool hasUserInfo = false;
  std::string host;  // lower case; IPv6 literals keep their brackets
  std::optional<int> port;
  std::string path;
  std::string query;
  std::string fragment;

  // The port in use: the explicit one, else the scheme's default (0 when none is known).
  int effectivePort() const;
};

// Empty for text that is not an absolute URL with an authority, or that holds white space,
// control characters or a back-slash anywhere.
std::optional<Url> parseUrl(std::string_view text);

}  // namespace veltumo
