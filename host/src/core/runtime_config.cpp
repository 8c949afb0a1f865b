/*
 * Builds the deployment settings from a name lookup passed in by the caller, so the rules do not
 * depend on the real environment, and turns them into a JSON object. The backend address is read
 * and trimmed first because the avatar and sound addresses may be derived from it.
 */
#include "core/runtime_config.h"

#include "core/environment.h"

namespace veltumo {

RuntimeConfig runtimeConfigFrom(const EnvironmentLookup& lookup) {
  // An unset variable and one set to nothing both come out as an empty string, so the defaults
  // below apply to either.
  auto value = [&](const char* name) {
    auto found = lookup(name);
    return found ? *found : std::string();
  };
  RuntimeConfig config;
  config.backendUrl = value("VELTUMO_BACKEND_URL");
  // The derived addresses append a path that starts with a slash, so "host//" is cut to "host"
  // first.
  while (!config.backendUrl.empty() && config.backendUrl.back() == '/') {
    config.backendUrl.pop_back();
  }
  config.anonKey = value("VELTUMO_ANON_KEY");
  config.publicSiteOrigin = value("VELTUMO_PUBLIC_SITE_ORIGIN");
  config.avatarBaseUrl = value("VELTUMO_AVATAR_BASE_URL");
  // Without a backend the address stays empty instead of becoming a bare path.
  if (config.avatarBaseUrl.empty() && !config.backendUrl.empty()) {
    config.avatarBaseUrl = config.backendUrl + "/storage/v1/object/public/avatars";
  }
  config.soundBaseUrl = value("VELTUMO_SOUND_BASE_URL");
  if (config.soundBaseUrl.empty() && !config.backendUrl.empty()) {
    config.soundBaseUrl = config.backendUrl + "/storage/v1/object/public/sounds";
  }
  config.releaseChannel = value("VELTUMO_RELEASE_CHANNEL");
  if (config.releaseChannel.empty()) {
    config.releaseChannel = "internal";
  }
  return config;
}

RuntimeConfig runtimeConfigFromEnvironment() {
  return runtimeConfigFrom(environmentValue);
}

Json toJson(const RuntimeConfig& config) {
  return Json{{"backendUrl", config.backendUrl},
              {"anonKey", config.anonKey},
              {"publicSiteOrigin", config.publicSiteOrigin},
              {"avatarBaseUrl", config.avatarBaseUrl},
              {"soundBaseUrl", config.soundBaseUrl},
              {"releaseChannel", config.releaseChannel}};
}

}  // namespace veltumo
