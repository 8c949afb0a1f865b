/*
 * Takes a release from the manifest to a replaced executable. A check vets the manifest and stores
 * an offer under a new handle, a download fills a file and marks the offer verified, and an
 * install accepts only an offer so marked; a release drops the offer at any stage. The offers are
 * the shared state, reached through offers_.with, while transfers, signature checks and the
 * replacement run outside it on copies. Transfers also get the cancelled_ flag, which stays set
 * once cancel has set it.
 */
#include "core/updater.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "core/executable_replacement.h"
#include "core/minisign.h"
#include "core/version_order.h"

namespace veltumo {

namespace {

constexpr std::size_t kMaxManifestBytes = 1 << 20;
// Progress events are merged so that a fast download does not flood the page.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// The error code overload keeps a failed removal from throwing, which matters in the destructor; a
// file that is already gone is no error either.
void removeQuietly(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

Json optionalJson(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

Updater::Updater(HttpClient* http, UpdaterSettings settings)
    : http_(http), settings_(std::move(settings)) {}

// Downloads that were neither installed nor released would otherwise stay in the download folder.
Updater::~Updater() {
  offers_.with([](Offers& offers) {
    for (auto& [handle, offer] : offers.byHandle) {
      if (offer.file) {
        removeQuietly(*offer.file);
      }
    }
  });
}

// Runs at the start of each check, so a bad setting is reported before any request. The key is
// parsed here only to test it; verifyPackage parses it again when it needs it.
Status Updater::configured() const {
  if (settings_.endpoint.empty() || settings_.publicKey.empty()) {
    return Err(kUpdaterNotConfigured);
  }
  if (!isAllowedUpdateAddress(settings_.endpoint)) {
    return Err(std::string(kUpdaterNotConfigured) +
               ": the endpoint must be an https address (http only on loopback)");
  }
  if (auto key = parseMinisignPublicKeySetting(settings_.publicKey); !key) {
    return Err(std::string(kUpdaterNotConfigured) + ": " + key.error());
  }
  if (http_ == nullptr) {
    return Err("the updater has no network access");
  }
  return Ok();
}

Result<Json> Updater::check(double timeoutMs) {
  if (auto ready = configured(); !ready) {
    return Err(ready.error());
  }
  // Zero or a negative timeout becomes 1 ms and the ceiling is ten minutes; fractions are cut, so
  // 1500.7 gives 1500.
  const auto timeout = std::chrono::milliseconds(
      static_cast<long long>(std::clamp(timeoutMs, 1.0, 10.0 * 60 * 1000)));
  auto response = http_->get(settings_.endpoint, timeout, kMaxManifestBytes, cancelled_);
  if (!response) {
    return Err("the update check failed: " + response.error());
  }
  // Must come before the range test, which 204 would pass, sending an answer without a body to the
  // manifest parser.
  if (response->status == 204) {
    return Json(nullptr);  // the release server has nothing to offer
  }
  if (response->status < 200 || response->status > 299) {
    return Err("the update check failed: the release server answered HTTP " +
               std::to_string(response->status));
  }
  auto release = parseReleaseManifest(response->body, settings_.platform);
  if (!release) {
    return Err(release.error());
  }
  const auto order = compareVersions(release->version, settings_.currentVersion);
  if (!order) {
    return Err("the release manifest's version \"" + release->version + "\" is not a version");
  }
  // An equal or older release is a normal answer, not an error, and gets no handle.
  if (*order <= 0) {
    return Json(nullptr);
  }
  // Address and signature format are tested before the offer is stored, so a release that could
  // not be downloaded or verified never gets a handle.
  if (!isAllowedUpdateAddress(release->url)) {
    return Err("the release manifest's package address must be https");
  }
  if (auto signature = parseMinisignSignatureSetting(release->signature); !signature) {
    return Err("the release manifest's signature is unreadable: " + signature.error());
  }
  // Filled before the manifest is moved into the stored offer below, since its strings cannot be
  // relied on after that.
  Json offer = Json::object();
  offer["version"] = release->version;
  offer["currentVersion"] = settings_.currentVersion;
  offer["notes"] = optionalJson(release->notes);
  offer["pubDate"] = optionalJson(release->pubDate);
  const auto handle = offers_.with([&](Offers& offers) {
    // Handles start at 1 and are not reused. Two checks that find the same release give two
    // independent offers, such as 1 and 2.
    const std::uint64_t handle = offers.nextHandle++;
    offers.byHandle[handle] = Offer{std::move(*release), std::nullopt, false, false};
    return handle;
  });
  if (!handle) {
    return Err("the updater state is unavailable");
  }
  Json answer = {{"handle", *handle}};
  answer.update(offer);
  return answer;
}

// Creates the folder if needed but only picks a name for the file, so a download refused
// afterwards leaves no file behind.
Result<std::filesystem::path> Updater::newDownloadFile(std::uint64_t handle) const {
  if (!settings_.downloadFolder) {
    return Err("no folder for downloads is known");
  }
  std::error_code error;
  std::filesystem::create_directories(*settings_.downloadFolder, error);
  if (error) {
    return Err("the download folder cannot be created: " + error.message());
  }
  ::chmod(settings_.downloadFolder->c_str(), S_IRWXU);
  // The random part gives each attempt its own name, so a retry under the same handle does not
  // write to the path of the attempt before.
  std::random_device random;
  return *settings_.downloadFolder /
         ("update-" + std::to_string(handle) + "-" + std::to_string(random()) + ".download");
}

// A key or signature that cannot be parsed gives the same error as a signature that does not
// match.
Status Updater::verifyPackage(const ReleaseManifest& release,
                              const std::filesystem::path& file) const {
  const auto key = parseMinisignPublicKeySetting(settings_.publicKey);
  const auto signature = parseMinisignSignatureSetting(release.signature);
  if (!key || !signature || !verifyMinisignFile(*key, *signature, file)) {
    return Err(kUpdateSignatureInvalid);
  }
  return Ok();
}

Status Updater::download(std::uint64_t handle, const ProgressSink& progress) {
  // Handles exist only after a check, which needs a complete configuration.
  auto file = newDownloadFile(handle);
  if (!file) {
    return Err(file.error());
  }
  // Claim the handle: one download at a time, and a fresh file for each attempt.
  const auto claimed = offers_.with([&](Offers& offers) -> Result<ReleaseManifest> {
    auto found = offers.byHandle.find(handle);
    if (found == offers.byHandle.end()) {
      return Err(kUnknownUpdateHandle);
    }
    Offer& offer = found->second;
    // The flag is tested and set in the same offers_.with call, so two threads cannot both claim
    // the offer.
    if (offer.downloading) {
      return Err("the update is already downloading");
    }
    // A repeated download drops the earlier file even if it was verified, and the offer cannot be
    // installed until the new one passes.
    if (offer.file) {
      removeQuietly(*offer.file);
    }
    offer.file = *file;
    offer.downloading = true;
    offer.verified = false;
    return offer.release;
  });
  if (!claimed) {
    return Err("the updater state is unavailable");
  }
  if (!*claimed) {
    return Err(claimed->error());
  }
  const ReleaseManifest& release = **claimed;

  std::uint64_t pending = 0;
  auto lastSent = std::chrono::steady_clock::now();
  // Sends the bytes gathered since the last event, and nothing when there are none. The clock
  // restarts either way.
  auto flush = [&] {
    if (pending > 0) {
      progress({{"handle", handle}, {"event", "Progress"}, {"chunkLength", pending}});
      pending = 0;
    }
    lastSent = std::chrono::steady_clock::now();
  };
  DownloadCallbacks callbacks;
  callbacks.started = [&](std::optional<std::uint64_t> length) {
    progress({{"handle", handle},
              {"event", "Started"},
              {"contentLength", length ? Json(*length) : Json(nullptr)}});
  };
  // Counted on what reached the file, not on the announced length, which a server may leave
  // out or get wrong.
  std::uint64_t written = 0;
  bool tooLarge = false;
  callbacks.chunk = [&](std::uint64_t length) {
    // Added up before the test, so a package of exactly the limit passes. With a limit of 10,
    // chunks of 6 and 4 are accepted, while 6 and 5 make 11 and stop the transfer.
    written += length;
    if (written > settings_.maxDownloadBytes) {
      tooLarge = true;
      return false;
    }
    pending += length;
    if (std::chrono::steady_clock::now() - lastSent >= kProgressInterval) {
      flush();
    }
    return true;
  };
  Status done = http_->download(release.url, *file, callbacks, cancelled_);
  // Replaces whatever status the stopped transfer returned, so the caller learns that the limit
  // was the reason.
  if (tooLarge) {
    done = Err("the update package is larger than the download limit of " +
               std::to_string(settings_.maxDownloadBytes) + " bytes");
  }
  // The last flush sends bytes still waiting for the interval. "Finished" means only that the
  // transfer ended: the signature is checked after it, and the returned status tells whether the
  // package is usable.
  if (done) {
    flush();
    progress({{"handle", handle}, {"event", "Finished"}});
    done = verifyPackage(release, *file);
  }

  // The handle may have been released meanwhile: then the file goes too.
  const auto recorded = offers_.with([&](Offers& offers) {
    auto found = offers.byHandle.find(handle);
    // The result is recorded only if the offer still exists and still names this attempt's file.
    if (found == offers.byHandle.end() || found->second.file != *file) {
      return false;
    }
    found->second.downloading = false;
    found->second.verified = done.ok();
    // A failed attempt leaves the offer in place without a file, so the same handle can be
    // downloaded again.
    if (!done) {
      found->second.file.reset();
    }
    return true;
  });
  if (!done || !recorded || !*recorded) {
    removeQuietly(*file);
  }
  if (!done) {
    return done;
  }
  if (!recorded || !*recorded) {
    return Err(kUnknownUpdateHandle);
  }
  return Ok();
}

// Copies the release and path out of the offer first, so the replacement does not run inside
// offers_.with.
Result<std::filesystem::path> Updater::install(std::uint64_t handle) {
  const auto found = offers_.with(
      [&](Offers& offers) -> Result<std::pair<ReleaseManifest, std::filesystem::path>> {
        auto entry = offers.byHandle.find(handle);
        if (entry == offers.byHandle.end()) {
          return Err(kUnknownUpdateHandle);
        }
        const Offer& offer = entry->second;
        if (!offer.verified || offer.downloading || !offer.file) {
          return Err(kUpdateNotVerified);
        }
        return std::pair(offer.release, *offer.file);
      });
  if (!found) {
    return Err("the updater state is unavailable");
  }
  if (!*found) {
    return Err(found->error());
  }
  // The name release hides the method of that name here, which is why the call below goes through
  // this.
  const auto& [release, file] = **found;
  // The earlier check covered the downloaded file; the callback repeats it on the copy that
  // replaceExecutable passes in. On failure the offer stays, so the install can be tried again.
  auto replaced = replaceExecutable(
      file, settings_.executablePath,
      [&](const std::filesystem::path& copy) { return verifyPackage(release, copy); });
  if (!replaced) {
    return Err(replaced.error());
  }
  (void)this->release(handle);
  return settings_.executablePath;
}

// May run during a download: the entry goes at once, and the download finds it missing at the end,
// deletes its file and does not report success.
Status Updater::release(std::uint64_t handle) {
  const auto removed =
      offers_.with([&](Offers& offers) -> Result<std::optional<std::filesystem::path>> {
        auto found = offers.byHandle.find(handle);
        if (found == offers.byHandle.end()) {
          return Err(kUnknownUpdateHandle);
        }
        auto file = found->second.file;
        offers.byHandle.erase(found);
        return file;
      });
  if (!removed) {
    return Err("the updater state is unavailable");
  }
  if (!*removed) {
    return Err(removed->error());
  }
  // An offer that was never downloaded, or whose download failed, has no file to delete.
  if (**removed) {
    removeQuietly(***removed);
  }
  return Ok();
}

}  // namespace veltumo
