// How an address on the app's own scheme maps to an embedded UI file, and the file's media type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltumo {

// The embedded file a request path names ("/" is "/index.html"); empty for a path that steps out
// of the bundle ("." or ".." segments, back-slashes, NUL).
std::optional<std::string> assetPathFor(std::string_view requestPath);

// The single-page app's entry, served for every path that names no embedded file.
inline constexpr const char* kAppEntryAsset = "/index.html";

std::string contentTypeFor(std::string_view assetPath);

}  // namespace veltumo
