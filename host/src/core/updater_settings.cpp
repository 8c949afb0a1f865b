/*
 * Merges the built-in update settings with their environment overrides and decides which addresses
 * updates may come from. Settings are only collected here: a bad endpoint or key passes through
 * unchanged, while a bad size limit is dropped on the spot. The download folder and the executable
 * path are not set here.
 */
#include "core/updater_settings.h"

#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include "core/app_identity.h"
#include "core/update_manifest.h"
#include "core/url.h"

namespace veltumo {

namespace {

// Expects the host as parseUrl returns it, in lower case and with the brackets of an IPv6 address
// kept.
bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") {
    return true;
  }
  // 127.0.0.0/8 written as a dotted quad.
  if (host.rfind("127.", 0) != 0) {
    return false;
  }
  int dots = 0;
  // Only digits and dots may follow, so a name such as "127.example" is refused, and so is the
  // short form "127.1" with its single dot.
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

// A positive decimal number of bytes, nothing else.
std::optional<std::uint64_t> byteCount(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text: "10MB" parses as 10 but stops at the M. A number too large
  // for 64 bits sets the error, and a minus sign is not accepted for an unsigned value.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

UpdaterSettings updaterSettingsFrom(const EnvironmentLookup& lookup,
                                    std::string builtInEndpoint,
                                    std::string builtInPublicKey,
                                    std::string_view builtInMaxDownloadBytes) {
  UpdaterSettings settings;
  settings.endpoint = std::move(builtInEndpoint);
  settings.publicKey = std::move(builtInPublicKey);
  if (auto endpoint = lookup("VELTUMO_UPDATER_ENDPOINT"); endpoint && !endpoint->empty()) {
    settings.endpoint = *endpoint;
  }
  if (auto key = lookup("VELTUMO_UPDATER_PUBLIC_KEY"); key && !key->empty()) {
    settings.publicKey = *key;
  }
  // Applied before the environment's limit, so that an unusable override falls back to this one.
  if (auto limit = byteCount(builtInMaxDownloadBytes)) {
    settings.maxDownloadBytes = *limit;
  }
  if (auto limit = lookup("VELTUMO_UPDATER_MAX_DOWNLOAD_BYTES"); limit && !limit->empty()) {
    settings.maxDownloadBytes = byteCount(*limit).value_or(settings.maxDownloadBytes);
  }
  settings.currentVersion = kAppVersion;
  settings.platform = kUpdatePlatformKey;
  return settings;
}

bool isAllowedUpdateAddress(std::string_view url) {
  const auto parsed = parseUrl(url);
  if (!parsed || parsed->host.empty()) {
    return false;
  }
  if (parsed->scheme == "https") {
    return true;
  }
  return parsed->scheme == "http" && isLoopbackHost(parsed->host);
}

}  // namespace veltumo
