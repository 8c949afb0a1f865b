/*
 * Recognises deep links in two ways: a plain prefix test for start-up, and a full URL parse for
 * what the UI receives.
 */
#include "core/deep_links.h"

#include "core/app_identity.h"
#include "core/url.h"

namespace veltumo {

bool isDeepLinkLaunchArgument(std::string_view argument) {
  constexpr std::string_view kPrefix = "veltumo://";
  return argument.size() >= kPrefix.size() && argument.substr(0, kPrefix.size()) == kPrefix;
}

std::vector<std::string> deepLinkUrls(const std::vector<std::string>& arguments) {
  std::vector<std::string> urls;
  for (const auto& argument : arguments) {
    const auto url = parseUrl(argument);
    if (url && url->scheme == kDeepLinkScheme) {
      // The argument is passed on as it was typed, not rebuilt from its parsed parts.
      urls.push_back(argument);
    }
  }
  return urls;
}

}  // namespace veltumo
