/*
 * Builds URL query strings and fragments from name and value pairs. percentEncode works byte by
 * byte, encodeParams joins the encoded pairs, and appendQuery and withFragment place the result in
 * a URL whose own text they leave unencoded.
 */
#include "auth/UrlCoding.h"

#include <cctype>

namespace veltumo::auth {

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps both hex indexes within 0 to 15 for bytes above 127. A space (0x20)
  // becomes %20, and the two UTF-8 bytes C3 A9 become %C3%A9.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string encodeParams(const QueryParams& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) {
      out.push_back('&');
    }
    out += percentEncode(name) + "=" + percentEncode(value);
  }
  return out;
}

std::string appendQuery(const std::string& url, const QueryParams& params) {
  const auto hash = url.find('#');
  // Without a "#", hash is npos and substr takes the whole URL.
  std::string base = url.substr(0, hash);
  const std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
  if (!params.empty()) {
    // "/cb#top" with a=1 gives "/cb?a=1#top", "/cb?x=1" gives "/cb?x=1&a=1", and "/cb?" needs no
    // joiner, which '\0' signals.
    const char joiner = base.find('?') == std::string::npos
                            ? '?'
                            : (base.back() == '?' || base.back() == '&' ? '\0' : '&');
    if (joiner != '\0') {
      base.push_back(joiner);
    }
    base += encodeParams(params);
  }
  return base + fragment;
}

std::string withFragment(const std::string& url, const QueryParams& params) {
  return url.substr(0, url.find('#')) + "#" + encodeParams(params);
}

}  // namespace veltumo::auth
