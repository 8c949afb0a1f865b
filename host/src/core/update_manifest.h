// The release manifest the update endpoint answers with:
//   {"version": "0.6.15", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veltumo {

inline constexpr const char* kUpdatePlatformKey = "linux-x86_64";

struct ReleaseManifest {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pubDate;
  std::string url;        // of the package for the platform
  std::string signature;  // minisign signature of the package, as the manifest carries it
};

// Reads the manifest and picks the entry of `platform`. Errors are plain texts.
Result<ReleaseManifest> parseReleaseManifest(std::string_view body, const std::string& platform);

}  // namespace veltumo
