// Deep links of the "veltumo" scheme on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltumo {

// The start-up rule: an argument of at least 10 bytes beginning with the bytes "veltumo://"
// always shows the main window.
bool isDeepLinkLaunchArgument(std::string_view argument);

// The arguments that are URLs of the "veltumo" scheme, in their order (what the UI receives).
std::vector<std::string> deepLinkUrls(const std::vector<std::string>& arguments);

}  // namespace veltumo
