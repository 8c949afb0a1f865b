// The installed app's own backend: the user's veltumo-server, found when one already runs for
// this user (its client-config.json names an address whose health check answers) or started from
// the packaged executable on a free loopback port, and waited for until it has written that file.
// A server this launcher started is stopped with it; one it only found is left running.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/http_client.h"
#include "core/process_runner.h"
#include "core/result.h"

namespace veltumo {

inline constexpr const char* kServerDataFolderName = "veltumo-server";
inline constexpr const char* kClientConfigFileName = "client-config.json";
inline constexpr const char* kServerLogFileName = "veltumo-server.log";

struct BackendAddress {
  std::string url;
  std::string anonKey;
};

struct LocalBackendSettings {
  std::filesystem::path serverExecutable;
  // The server's data folder: its database, secrets and client-config.json.
  std::filesystem::path dataFolder;
  // The packaged sound library; empty: the server's own folder.
  std::optional<std::filesystem::path> soundsFolder;
  // The first start creates the database, which takes a while on a slow disk.
  std::chrono::milliseconds startTimeout = std::chrono::minutes(2);
  std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100);
  std::chrono::milliseconds healthTimeout = std::chrono::seconds(2);
  // The server stops its database before it exits.
  std::chrono::milliseconds stopGrace = std::chrono::seconds(30);
};

// The same folder the server takes by default: $XDG_DATA_HOME/veltumo-server, else
// ~/.local/share/veltumo-server. Empty when neither is an absolute path.
std::optional<std::filesystem::path> resolveServerDataFolder(
    const std::optional<std::string>& xdgDataHome,
    const std::optional<std::string>& home);

// The address and key a running server wrote, when the file holds both.
std::optional<BackendAddress> readClientConfig(const std::filesystem::path& file);

class LocalBackend {
 public:
  LocalBackend(ProcessRunner& runner, HttpClient& http, LocalBackendSettings settings);
  ~LocalBackend();
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  // The running server's address, starting one when none answers. Blocks until it listens.
  Result<BackendAddress> connect();
  // Whether connect() started the server (and stop() will end it).
  bool ownsServer() const { return child_.has_value(); }
  // Stops the server connect() started; a found one keeps running.
  Status stop();

 private:
  std::filesystem::path clientConfigFile() const;
  std::filesystem::path logFile() const;
  std::optional<BackendAddress> answeringServer();
  Result<BackendAddress> startServer();

  ProcessRunner& runner_;
  HttpClient& http_;
  LocalBackendSettings settings_;
  std::optional<ProcessId> child_;
};

}  // namespace veltumo
