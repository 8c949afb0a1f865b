/*
 * Decides whether a redirect target may be used, by splitting both the candidate and each
 * allow-list entry with the same parser and comparing the parts. Anything the parser refuses never
 * matches, whichever side it is on. Callers who need a target in any case get the site URL as the
 * fallback.
 */
#include "auth/RedirectAllowList.h"

#include <algorithm>
#include <cctype>

namespace veltumo::auth {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool isSchemeChar(unsigned char c) {
  return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

// Lets an https URL without a port equal one with ":443". Other schemes have no default, so a
// missing port there equals only another missing port.
std::string effectivePort(const UrlParts& url) {
  if (!url.port.empty()) {
    return url.port;
  }
  if (url.scheme == "http") {
    return "80";
  }
  if (url.scheme == "https") {
    return "443";
  }
  return "";
}

}  // namespace

std::optional<UrlParts> parseUrl(std::string_view url) {
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7f || c == '\\') {
      return std::nullopt;
    }
  }
  const auto colon = url.find(':');
  // The scheme must start with a letter, and "//" must follow the colon, so "mailto:x" and a
  // relative path are both refused.
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha((unsigned char)url[0]) ||
      !std::all_of(url.begin(), url.begin() + colon, [](char c) { return isSchemeChar(c); }) ||
      url.substr(colon + 1, 2) != "//") {
    return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 3);

  // The authority ends at the first of these three, so a "?" or "#" directly after the host is not
  // taken as part of it.
  const auto authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

  // The last "@" separates user info from host: "a@b@host" has user info "a@b" and host "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    parts.userinfo.emplace(authority.substr(0, at));
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // An IPv6 host contains colons itself, so its closing bracket has to be found before looking for
  // a port. The brackets stay part of the host.
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        return std::nullopt;
      }
      port = after.substr(1);
    }
  } else if (const auto portColon = authority.find(':'); portColon != std::string_view::npos) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
  }
  // An empty port passes this test, so "host:" is treated like "host".
  if (host.empty() ||
      !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  parts.host = lower(host);
  parts.port = std::string(port);

  // The fragment is cut first because a "?" after "#" belongs to the fragment, not to a query.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    parts.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  parts.path = std::string(rest);
  return parts;
}

bool isRedirectAllowed(std::string_view candidate, const std::vector<std::string>& allowList) {
  const auto url = parseUrl(candidate);
  if (!url || url->userinfo || url->fragment) {
    return false;
  }
  for (const auto& entryText : allowList) {
    const auto entry = parseUrl(entryText);
    // A malformed entry is skipped and the remaining ones still count.
    if (!entry || entry->userinfo || entry->scheme != url->scheme || entry->host != url->host ||
        effectivePort(*entry) != effectivePort(*url)) {
      continue;
    }
    if (entry->path.empty() || entry->path == "/") {
      return true;
    }
    // Entry "/app" matches only "/app", while "/app/" also matches "/app/done". The query takes no
    // part in the comparison.
    if (url->path == entry->path ||
        (entry->path.back() == '/' && url->path.starts_with(entry->path))) {
      return true;
    }
  }
  return false;
}

std::string chooseRedirect(std::string_view requested,
                           const std::vector<std::string>& allowList,
                           const std::string& siteUrl) {
  if (!requested.empty() && isRedirectAllowed(requested, allowList)) {
    return std::string(requested);
  }
  return siteUrl;
}

}  // namespace veltumo::auth
