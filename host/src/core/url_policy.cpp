/*
 * Decides which addresses count as the app's own pages, as files those pages made, or as links the
 * system browser may open. Each decision rests on the parts parseUrl returns rather than on raw
 * text, so an address that does not parse is refused. The blob check strips its prefix and hands
 * the rest to the page check. The opener policy keeps the backend address as text and parses it
 * again on each call, so a backend address that does not parse refuses everything.
 */
#include "core/url_policy.h"

#include <algorithm>
#include <cctype>

#include "core/url.h"

namespace veltumo {

namespace {

bool isIpLiteral(const std::string& host) {
  // front() needs a host that is not empty.
  return host.front() == '[' || std::all_of(host.begin(), host.end(), [](unsigned char c) {
           return std::isdigit(c) || c == '.';
         });
}

bool onBackendHost(const std::string& host, const std::string& backendHost) {
  if (host == backendHost) {
    return true;
  }
  if (isIpLiteral(backendHost)) {
    return false;
  }
  // The leading dot keeps the match on a label boundary: for "example.com", "api.example.com"
  // matches and "notexample.com" does not.
  const std::string suffix = "." + backendHost;
  return host.size() > suffix.size() &&
         host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool hasDotSegment(const std::string& path) {
  // Percent-encoded dots count as dots: the browser decodes them before resolving segments.
  std::string decoded;
  for (std::string::size_type i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && path[i + 1] == '2' &&
        (path[i + 2] == 'e' || path[i + 2] == 'E')) {
      decoded.push_back('.');
      i += 2;
    } else {
      decoded.push_back(path[i]);
    }
  }
  std::string::size_type start = 0;
  // The bound is inclusive so that the text after the last slash is checked too: "/a/%2E%2e"
  // decodes to "/a/.." and its last segment is refused.
  while (start <= decoded.size()) {
    auto end = decoded.find('/', start);
    if (end == std::string::npos) {
      end = decoded.size();
    }
    const std::string_view segment(decoded.data() + start, end - start);
    if (segment == "." || segment == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

bool isAppPageUrl(std::string_view text) {
  const auto url = parseUrl(text);
  return url && url->scheme == kAppScheme && url->host == kAppHost && !url->port &&
         !url->hasUserInfo;
}

bool isAppBlobUrl(std::string_view text) {
  constexpr std::string_view kBlob = "blob:";
  return text.substr(0, kBlob.size()) == kBlob && isAppPageUrl(text.substr(kBlob.size()));
}

UrlOpenerPolicy::UrlOpenerPolicy(std::string backendUrl) : backendUrl_(std::move(backendUrl)) {}

bool UrlOpenerPolicy::allows(std::string_view text) const {
  const auto backend = parseUrl(backendUrl_);
  const auto url = parseUrl(text);
  if (!backend || !url) {
    return false;
  }
  // A backend without an explicit port counts as 443 whatever its scheme, since only https
  // addresses pass.
  return url->scheme == "https" && !url->hasUserInfo && onBackendHost(url->host, backend->host) &&
         url->effectivePort() == (backend->port ? *backend->port : 443) &&
         url->path.rfind("/auth/v1/authorize", 0) == 0 && !hasDotSegment(url->path);
}

}  // namespace veltumo
