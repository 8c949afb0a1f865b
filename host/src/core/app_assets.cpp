/*
 * Decides which embedded file a request path names and which media type belongs to a file name.
 * Both functions work on the text alone and do not check that the file exists. A refused path
 * gives an empty optional, while an unknown extension still gets a general binary type.
 */
#include "core/app_assets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace veltumo {

std::optional<std::string> assetPathFor(std::string_view requestPath) {
  if (requestPath.empty() || requestPath == "/") {
    return std::string(kAppEntryAsset);
  }
  if (requestPath.front() != '/' || requestPath.find('\\') != std::string_view::npos ||
      requestPath.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = requestPath.substr(1);
  // Looks at each segment between slashes and refuses only exact matches, so "/a/../b" fails but
  // "/a/..b" passes. Without a further slash, substr takes the whole rest as the last segment.
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "." || segment == "..") {
      return std::nullopt;
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest = rest.substr(slash + 1);
  }
  return std::string(requestPath);
}

std::string contentTypeFor(std::string_view assetPath) {
  static constexpr std::array<std::pair<const char*, const char*>, 22> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  const auto dot = assetPath.rfind('.');
  // A slash after the last dot means the dot belongs to a folder, so "/v1.2/readme" has no
  // extension. "/app.js.map" is typed by ".map", and "/Logo.PNG" matches ".png" after
  // lower-casing.
  if (dot != std::string_view::npos && assetPath.find('/', dot) == std::string_view::npos) {
    std::string extension(assetPath.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [suffix, type] : kTypes) {
      if (extension == suffix) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

}  // namespace veltumo
