/*
 * Maps a request path to a file below a root directory and picks its content type from the
 * extension. The path is checked twice: first as text, part by part, then on disk after symbolic
 * links are resolved. Both checks are needed, since a harmless-looking name can be a link that
 * leads elsewhere.
 */
#include "http/SafePath.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace veltumo {

std::optional<fs::path> resolveInsideRoot(const fs::path& root, std::string_view requestPath) {
  // A NUL would end the name early in system calls that take C strings.
  if (requestPath.find('\0') != std::string_view::npos ||
      requestPath.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path canonicalRoot = fs::canonical(root, ec);
  if (ec) {
    return std::nullopt;
  }
  // Build the relative path part by part so no part can climb out or restart at "/".
  fs::path relative;
  std::size_t start = 0;
  // `<=` lets the last round see an empty part after a trailing '/'; `end + 1` then moves past the
  // size and ends the loop. "/a//b" yields "", "a", "", "b", and the empty parts are skipped.
  while (start <= requestPath.size()) {
    std::size_t end = requestPath.find('/', start);
    if (end == std::string_view::npos) {
      end = requestPath.size();
    }
    std::string_view part = requestPath.substr(start, end - start);
    if (part == "..") {
      return std::nullopt;
    }
    if (!part.empty() && part != ".") {
      relative /= std::string(part);
    }
    start = end + 1;
  }
  // "/" and "/./" leave nothing to look up, as they name the root itself.
  if (relative.empty()) {
    return std::nullopt;
  }
  const fs::path candidate = fs::canonical(canonicalRoot / relative, ec);
  if (ec || !fs::is_regular_file(candidate, ec)) {
    return std::nullopt;
  }
  // Symbolic links are resolved by canonical(); the result must still lie below the root.
  auto [rootEnd, candidateIt] =
      std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), candidate.begin(), candidate.end());
  // The comparison goes by path component, not by character: with root /srv/web, the file
  // /srv/web2/x differs at "web2" and is refused.
  if (rootEnd != canonicalRoot.end()) {
    return std::nullopt;
  }
  return candidate;
}

std::string_view contentTypeFor(const fs::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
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
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".wasm", "application/wasm"},
  }};
  // Just the last extension counts: "app.js.map" gives ".map".
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kTypes) {
    if (ext == known) {
      return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace veltumo
