/*
 * Checks which addresses a sign-in may send the user to. parseUrl splits an address into parts,
 * isRedirectAllowed compares it with the configured entries, and chooseRedirect returns either the
 * requested address or the site URL. The tables pair valid targets with look-alikes that a plain
 * prefix or substring comparison would let through.
 */
#include <gtest/gtest.h>

#include "auth/RedirectAllowList.h"

namespace veltumo::auth {
namespace {

// The three entries match in different ways: the app callback exactly, apart from a query; the
// bare web origin with any path; and the entry ending in a slash only for paths below that folder.
const std::vector<std::string> kAllowList = {"veltumo://auth/callback", "https://web.origin",
                                             "http://127.0.0.1:5173/app/"};

TEST(RedirectAllowListTest, OnlyListedTargetsAreAllowed) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      // The desktop callback, exactly, with the query the server adds.
      {"veltumo://auth/callback", true},
      {"veltumo://auth/callback?code=abc", true},
      {"VELTUMO://AUTH/callback", true},
      // Anything of the web origin.
      {"https://web.origin", true},
      {"https://web.origin/", true},
      {"https://web.origin/reset-password", true},
      {"https://web.origin/desktop-auth/callback", true},
      {"https://web.origin:443/", true},
      {"HTTPS://Web.Origin/", true},
      // Below a listed folder.
      {"http://127.0.0.1:5173/app/", true},
      {"http://127.0.0.1:5173/app/reset-password", true},
      // Look-alikes of the desktop callback.
      {"veltumo://auth/callback.evil", false},
      {"veltumo://auth/callbackx", false},
      {"veltumo://auth/callback/extra", false},
      {"veltumo://auth.evil/callback", false},
      {"veltumo://evil/callback", false},
      {"veltumo://auth/callback#access_token=x", false},
      {"veltumo:/auth/callback", false},
      {"veltumo:auth/callback", false},
      {"evil://auth/callback", false},
      // Look-alikes of the web origin.
      {"https://web.origin.evil.com", false},
      {"https://web.origin.evil.com/", false},
      {"https://web.originx", false},
      {"https://evil.web.origin", false},
      {"https://web.origin@evil.com", false},
      {"https://evil.com@web.origin", false},
      {"https://@web.origin", false},
      {"https://evil.com\\@web.origin", false},
      {"https://evil.com\\.web.origin", false},
      {"https://web.origin%2eevil.com", false},
      {"http://web.origin", false},
      {"https://web.origin:8443/", false},
      {"https://web.origin/ x", false},
      {"https://web.origin/\n", false},
      {"https://web.origin/#/login", false},
      {"//web.origin", false},
      {"https:web.origin", false},
      {"javascript:alert(1)//web.origin", false},
      // Outside the listed folder.
      {"http://127.0.0.1:5173/", false},
      {"http://127.0.0.1:5173/application", false},
      {"http://127.0.0.1:5174/app/", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isRedirectAllowed(c.url, kAllowList), c.allowed) << c.url;
  }
}

// The site URL is returned for a refused target, for an empty one and when the list is empty. In
// the last case even a page of the site itself gives the bare site URL, as the site is not allowed
// implicitly.
TEST(RedirectAllowListTest, RefusedTargetsFallBackToTheSiteUrl) {
  const std::string site = "https://web.origin";
  EXPECT_EQ(chooseRedirect("veltumo://auth/callback", kAllowList, site), "veltumo://auth/callback");
  EXPECT_EQ(chooseRedirect("https://web.origin.evil.com/", kAllowList, site), site);
  EXPECT_EQ(chooseRedirect("", kAllowList, site), site);
  EXPECT_EQ(chooseRedirect("https://web.origin/reset-password", {}, site), site);
}

TEST(RedirectAllowListTest, UrlsAreSplitIntoTheirParts) {
  // The scheme is lower-cased while the user information keeps its case. The host keeps its
  // brackets, which separate the colons of an IPv6 address from the one before the port.
  const auto url = parseUrl("HTTPS://User@[::1]:8080/a/b?x=1#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->userinfo, "User");
  EXPECT_EQ(url->host, "[::1]");
  EXPECT_EQ(url->port, "8080");
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "frag");
  // A port with a letter and a bracket that is never closed make the whole parse fail; no partial
  // result comes back.
  EXPECT_FALSE(parseUrl("https://host:80x/"));
  EXPECT_FALSE(parseUrl("https://[::1/"));
}

}  // namespace
}  // namespace veltumo::auth
