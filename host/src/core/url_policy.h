// Which addresses the host lets out of its web views.
#pragma once

#include <string>
#include <string_view>

namespace veltumo {

// The app's own pages: veltumo-app://localhost/…
inline constexpr const char* kAppScheme = "veltumo-app";
inline constexpr const char* kAppHost = "localhost";

bool isAppPageUrl(std::string_view url);

// A file the app's pages made in memory (blob:veltumo-app://localhost/<id>): saved as a download.
bool isAppBlobUrl(std::string_view url);

// The system-browser opener lets through only https addresses on the backend's host or one of its
// sub-domains, on the backend's port, whose path starts with "/auth/v1/authorize". Addresses with
// user info or "." / ".." path segments (plain or percent-encoded) are refused, so the browser
// cannot be steered to another path than the one checked.
class UrlOpenerPolicy {
 public:
  explicit UrlOpenerPolicy(std::string backendUrl);
  bool allows(std::string_view url) const;

 private:
  std::string backendUrl_;
};

}  // namespace veltumo
