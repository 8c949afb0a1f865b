// The shell's updater: checks the release manifest, downloads the package of a found release and
// verifies its minisign signature, installs a verified package. Each found release is kept under
// a numeric handle until it is released. Calls may come from several threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "core/guarded.h"
#include "core/http_client.h"
#include "core/json.h"
#include "core/result.h"
#include "core/update_manifest.h"
#include "core/updater_settings.h"

namespace veltumo {

inline constexpr const char* kUpdaterProgressEvent = "veltumo://updater-progress";
inline constexpr const char* kUnknownUpdateHandle = "unknown update handle";
inline constexpr const char* kUpdateSignatureInvalid = "update signature is invalid";
inline constexpr const char* kUpdateNotVerified = "the update has not been downloaded and verified";

class Updater {
 public:
  using ProgressSink = std::function<void(const Json& payload)>;

  // `http` may be null (no network: every check fails).
  Updater(HttpClient* http, UpdaterSettings settings);
  ~Updater();

  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Null when the manifest offers nothing newer, else
  // {handle, version, currentVersion, notes, pubDate}.
  Result<Json> check(double timeoutMs);
  // Downloads the package and verifies it; progress goes to `progress` as
  // {handle, event: "Started" | "Progress" | "Finished", ...}. A file that does not verify is
  // deleted and the answer is "update signature is invalid".
  Status download(std::uint64_t handle, const ProgressSink& progress);
  // Replaces the executable with the verified package; answers the path to start again.
  Result<std::filesystem::path> install(std::uint64_t handle);
  // Forgets the handle and deletes its download.
  Status release(std::uint64_t handle);

  // Stops transfers in progress (at exit).
  void cancel() { cancelled_ = true; }

 private:
  struct Offer {
    ReleaseManifest release;
    std::optional<std::filesystem::path> file;
    bool downloading = false;
    bool verified = false;
  };
  struct Offers {
    std::map<std::uint64_t, Offer> byHandle;
    std::uint64_t nextHandle = 1;
  };

  Status configured() const;
  Status verifyPackage(const ReleaseManifest& release, const std::filesystem::path& file) const;
  Result<std::filesystem::path> newDownloadFile(std::uint64_t handle) const;

  HttpClient* http_;
  UpdaterSettings settings_;
  std::atomic<bool> cancelled_ = false;
  Guarded<Offers> offers_;
};

}  // namespace veltumo
