#include "core/updater_settings.h"

#include <utility>

#include "core/app_identity.h"
#include "core/update_manifest.h"
#include "core/url.h"

namespace veltumo {

namespace {

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") {
    return true;
  }
  // 127.0.0.0/8 written as a dotted quad.
  if (host.rfind("127.", 0) != 0) {
    return false;
  }
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

}  // namespace

UpdaterSettings updaterSettingsFrom(const EnvironmentLookup& lookup,
                                    std::string builtInEndpoint,
                                    std::string builtInPublicKey) {
  UpdaterSettings settings;
  settings.endpoint = std::move(builtInEndpoint);
  settings.publicKey = std::move(builtInPublicKey);
  if (auto endpoint = lookup("VELTUMO_UPDATER_ENDPOINT"); endpoint && !endpoint->empty()) {
    settings.endpoint = *endpoint;
  }
  if (auto key = lookup("VELTUMO_UPDATER_PUBLIC_KEY"); key && !key->empty()) {
    settings.publicKey = *key;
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
