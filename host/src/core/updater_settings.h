// Where updates come from and how they are checked: the release endpoint and the release public
// key are deployment settings, built in through CMake and overridable from the environment
// (VELTUMO_UPDATER_ENDPOINT, VELTUMO_UPDATER_PUBLIC_KEY) for tests and deployments.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/runtime_config.h"

namespace veltumo {

inline constexpr const char* kUpdaterNotConfigured = "updater not configured";

struct UpdaterSettings {
  std::string endpoint;
  std::string publicKey;  // base64 of a minisign public-key file
  std::string currentVersion;
  std::string platform;
  // Downloads go here (created owner-only on first use); empty: no downloads possible.
  std::optional<std::filesystem::path> downloadFolder;
  // The executable an install replaces; empty: installs fail.
  std::filesystem::path executablePath;
};

// The built-in endpoint and key, each replaced by its environment variable when that is set and
// not empty. Version and platform are this build's.
UpdaterSettings updaterSettingsFrom(const EnvironmentLookup& lookup,
                                    std::string builtInEndpoint,
                                    std::string builtInPublicKey);

// Release manifests and packages are fetched over https only; plain http only from a loopback
// address (local release servers in tests).
bool isAllowedUpdateAddress(std::string_view url);

}  // namespace veltumo
