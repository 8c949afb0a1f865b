// The deployment settings the UI receives as window.__VELTUMO__.config, read from the environment.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"

namespace veltumo {

struct RuntimeConfig {
  std::string backendUrl;
  std::string anonKey;
  std::string publicSiteOrigin;
  std::string avatarBaseUrl;
  std::string soundBaseUrl;
  std::string releaseChannel;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// VELTUMO_BACKEND_URL, VELTUMO_ANON_KEY, VELTUMO_PUBLIC_SITE_ORIGIN, VELTUMO_AVATAR_BASE_URL
// (default: backend + "/storage/v1/object/public/avatars"), VELTUMO_SOUND_BASE_URL (default:
// backend + "/storage/v1/object/public/sounds"), VELTUMO_RELEASE_CHANNEL (default "internal").
RuntimeConfig runtimeConfigFrom(const EnvironmentLookup& lookup);
RuntimeConfig runtimeConfigFromEnvironment();

Json toJson(const RuntimeConfig& config);

}  // namespace veltumo
