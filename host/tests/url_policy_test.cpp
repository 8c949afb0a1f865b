// Which addresses leave the web views, the deep-link rules and the runtime config.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/deep_links.h"
#include "core/runtime_config.h"
#include "core/url_policy.h"

namespace veltumo {
namespace {

// Each row pairs an address with the verdict the policy must give for the backend passed to the
// constructor. Scheme, host, port and path all have to fit, and one mismatch is enough to refuse.
TEST(UrlOpenerPolicy, OpensOnlyBackendSignInAddresses) {
  const UrlOpenerPolicy policy("https://abc.backend.example");
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const auto& c : {
           // The four accepted rows show what may vary: a query string, a subdomain of the backend
           // host, upper case in scheme and host, and an explicit port 443, which is the https
           // default. The refused rows change one property at a time, such as plain http, port
           // 8443, a sibling path, dot segments (also percent-encoded), a host that merely
           // contains the backend name, or user info before an @.
           Case{"https://abc.backend.example/auth/v1/authorize?provider=google", true},
           Case{"https://login.abc.backend.example/auth/v1/authorize", true},
           Case{"HTTPS://ABC.backend.example/auth/v1/authorize", true},
           Case{"https://abc.backend.example:443/auth/v1/authorize", true},
           Case{"http://abc.backend.example/auth/v1/authorize", false},
           Case{"https://abc.backend.example:8443/auth/v1/authorize", false},
           Case{"https://abc.backend.example/auth/v1/token", false},
           Case{"https://abc.backend.example/rest/v1/auth/v1/authorize", false},
           Case{"https://abc.backend.example/auth/v1/authorize/../../rest/v1", false},
           Case{"https://abc.backend.example/auth/v1/authorize/%2E%2e/x", false},
           Case{"https://evilabc.backend.example/auth/v1/authorize", false},
           Case{"https://abc.backend.example.evil.example/auth/v1/authorize", false},
           Case{"https://backend.example/auth/v1/authorize", false},
           Case{"https://abc.backend.example@evil.example/auth/v1/authorize", false},
           Case{"https://evil.example/?https://abc.backend.example/auth/v1/authorize", false},
           Case{"https://abc.backend.example/auth/v1/authorize x", false},
           Case{"javascript:alert(1)", false},
           Case{"", false},
       }) {
    // Streaming the address makes a failing row name itself, since every row reports from this
    // same statement.
    EXPECT_EQ(policy.allows(c.url), c.allowed) << c.url;
  }
}

// A backend configured with http still permits https addresses only, and its port 54321 must
// match. The subdomain allowance does not stretch to a numeric host: an extra leading label on the
// loopback address is refused.
TEST(UrlOpenerPolicy, LoopbackAndUnsetBackends) {
  const UrlOpenerPolicy loopback("http://127.0.0.1:54321");
  EXPECT_TRUE(loopback.allows("https://127.0.0.1:54321/auth/v1/authorize"));
  EXPECT_FALSE(loopback.allows("http://127.0.0.1:54321/auth/v1/authorize"));
  EXPECT_FALSE(loopback.allows("https://1.127.0.0.1:54321/auth/v1/authorize"));
  EXPECT_FALSE(UrlOpenerPolicy("").allows("https://anything.example/auth/v1/authorize"));
}

// The scheme must be exactly the app's and the host exactly localhost, with no port and no user
// info. Path and fragment are free, so a page can carry a marker such as #mini-timer.
TEST(AppPages, OnlyTheAppSchemeOnLocalhost) {
  EXPECT_TRUE(isAppPageUrl("veltumo-app://localhost/"));
  EXPECT_TRUE(isAppPageUrl("veltumo-app://localhost/index.html#mini-timer"));
  EXPECT_FALSE(isAppPageUrl("veltumo-app://evil/index.html"));
  EXPECT_FALSE(isAppPageUrl("veltumo-app://localhost:8080/"));
  EXPECT_FALSE(isAppPageUrl("veltumo-app://user@localhost/"));
  EXPECT_FALSE(isAppPageUrl("http://localhost/"));
  EXPECT_FALSE(isAppPageUrl("veltumo://localhost/"));
  EXPECT_FALSE(isAppPageUrl("about:blank"));
}

// A blob address embeds the origin that created it after "blob:", and that origin has to be the
// app's own. An ordinary page address is no blob, so the two predicates do not overlap here.
TEST(AppPages, FilesMadeByTheAppsOwnPagesOnly) {
  EXPECT_TRUE(isAppBlobUrl("blob:veltumo-app://localhost/5f0c6a8e-1b1e-4c61-9d38-0a2b2b1f3c11"));
  EXPECT_FALSE(isAppBlobUrl("blob:veltumo-app://evil/5f0c6a8e"));
  EXPECT_FALSE(isAppBlobUrl("blob:https://example.com/5f0c6a8e"));
  EXPECT_FALSE(isAppBlobUrl("blob:null/5f0c6a8e"));
  EXPECT_FALSE(isAppBlobUrl("veltumo-app://localhost/index.html"));
  EXPECT_FALSE(isAppBlobUrl("blob:"));
}

TEST(DeepLinks, UrlsOfTheSchemeInTheirOrder) {
  EXPECT_EQ(deepLinkUrls({"--autostart", "veltumo://auth/callback?code=1", "https://x.example/",
                          "Veltumo://auth/callback?code=2", "veltumo:nothing", "veltumo://"}),
            (std::vector<std::string>{"veltumo://auth/callback?code=1",
                                      "Veltumo://auth/callback?code=2"}));
}

TEST(RuntimeConfig, ReadsTheEnvironmentWithStorageDefaults) {
  std::map<std::string, std::string> environment = {
      {"VELTUMO_BACKEND_URL", "http://127.0.0.1:54321/"}, {"VELTUMO_ANON_KEY", "anon"}};
  // The map is captured by reference, so the entries assigned further down are visible to the
  // second runtimeConfigFrom call through this same lookup.
  auto lookup = [&](const char* name) -> std::optional<std::string> {
    auto found = environment.find(name);
    return found == environment.end() ? std::nullopt : std::optional(found->second);
  };
  // Comparing the dumped text pins member names and their order as well as the values. The
  // backend's trailing slash is dropped before the storage paths are appended, which avoids a
  // double slash, and an unset channel becomes "internal".
  EXPECT_EQ(toJson(runtimeConfigFrom(lookup)).dump(),
            R"({"backendUrl":"http://127.0.0.1:54321","anonKey":"anon","publicSiteOrigin":"",)"
            R"("avatarBaseUrl":"http://127.0.0.1:54321/storage/v1/object/public/avatars",)"
            R"("soundBaseUrl":"http://127.0.0.1:54321/storage/v1/object/public/sounds",)"
            R"("releaseChannel":"internal"})");

  // Explicit base addresses replace the ones derived from the backend and are used as given, with
  // no storage path added.
  environment["VELTUMO_AVATAR_BASE_URL"] = "https://cdn.example/a";
  environment["VELTUMO_SOUND_BASE_URL"] = "https://cdn.example/s";
  environment["VELTUMO_RELEASE_CHANNEL"] = "beta";
  environment["VELTUMO_PUBLIC_SITE_ORIGIN"] = "https://veltumo.example";
  const RuntimeConfig config = runtimeConfigFrom(lookup);
  EXPECT_EQ(config.avatarBaseUrl, "https://cdn.example/a");
  EXPECT_EQ(config.soundBaseUrl, "https://cdn.example/s");
  EXPECT_EQ(config.releaseChannel, "beta");
  EXPECT_EQ(config.publicSiteOrigin, "https://veltumo.example");
}

}  // namespace
}  // namespace veltumo

#include "core/app_assets.h"

namespace veltumo {
namespace {

// Accepted paths come back unchanged apart from the root, which becomes the index page. Dot
// segments are refused rather than resolved: "/./index.html" would stay inside the bundle and
// still yields nullopt.
TEST(AppAssets, PathsStayInsideTheBundle) {
  EXPECT_EQ(assetPathFor("/"), "/index.html");
  EXPECT_EQ(assetPathFor(""), "/index.html");
  EXPECT_EQ(assetPathFor("/assets/index-3f2a.js"), "/assets/index-3f2a.js");
  EXPECT_EQ(assetPathFor("/reports"), "/reports");
  for (const char* outside : {"/../etc/passwd", "/assets/../../x", "/./index.html", "/a\\b",
                              "relative.js", "/assets/.."}) {
    EXPECT_EQ(assetPathFor(outside), std::nullopt) << outside;
  }
}

// The type follows the extension in any letter case. In "/v1.2/README" the dot belongs to a
// directory, so the file counts as having no extension and gets the generic binary type.
TEST(AppAssets, ModuleScriptsAndStylesGetTheirTypes) {
  EXPECT_EQ(contentTypeFor("/assets/index.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/index.HTML"), "text/html; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/assets/app.css"), "text/css; charset=utf-8");
  EXPECT_EQ(contentTypeFor("/fonts/space-grotesk.woff2"), "font/woff2");
  EXPECT_EQ(contentTypeFor("/favicon.svg"), "image/svg+xml");
  EXPECT_EQ(contentTypeFor("/v1.2/README"), "application/octet-stream");
}

}  // namespace
}  // namespace veltumo
