// Where updates come from and how they are checked: the release endpoint, the release public
// key and the download limit are deployment settings, built in through CMake and overridable
// from the environment (VELTUMO_UPDATER_ENDPOINT, VELTUMO_UPDATER_PUBLIC_KEY,
// VELTUMO_UPDATER_MAX_DOWNLOAD_BYTES) for tests and deployments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/runtime_config.h"

namespace veltumo {

inline constexpr const char* kUpdaterNotConfigured = "updater not configured";
// The largest package a download may write before it is stopped: the executable is a few tens
// of MiB, so this leaves room to grow and still stops a server that never ends its answer.
inline constexpr std::uint64_t kDefaultMaxDownloadBytes = std::uint64_t{512} * 1024 * 1024;

struct UpdaterSettings {
  std::string endpoint;
  std::string publicKey;  // base64 of a minisign public-key file
  std::string currentVersion;
  std::string platform;
  // Downloads go here (created owner-only on first use); empty: no downloads possible.
  std::optional<std::filesystem::path> downloadFolder;
  // A download that writes more than this is stopped and deleted.
  std::uint64_t maxDownloadBytes = kDefaultMaxDownloadBytes;
  // The executable an install replaces; empty: installs fail.
  std::filesystem::path executablePath;
};

// The built-in endpoint, key and download limit, each replaced by its environment variable
// (VELTUMO_UPDATER_MAX_DOWNLOAD_BYTES for the limit) when that is set and not empty. A limit
// that is not a positive whole number of bytes is ignored (the built-in one, else 512 MiB,
// stays). Version and platform are this build's.
UpdaterSettings updaterSettingsFrom(const EnvironmentLookup& lookup,
                                    std::string builtInEndpoint,
                                    std::string builtInPublicKey,
                                    std::string_view builtInMaxDownloadBytes = "");

// Release manifests and packages are fetched over https only; plain http only from a loopback
// address (local release servers in tests).
bool isAllowedUpdateAddress(std::string_view url);

}  // namespace veltumo
