/*
 * Finds or starts the local server and hands back its address and key. The client config file in
 * the data folder is the meeting point: connect first tries the address in it against the health
 * endpoint, and otherwise startServer deletes the file, launches the process and polls until the
 * file reads back complete. Only a process started here is held in child_, so stop and the
 * destructor leave a server that was already running alone.
 */
#include "core/local_backend.h"

#include <atomic>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "core/file_io.h"
#include "core/json.h"

namespace veltumo {

namespace {

// A health answer is a few bytes; anything larger is not the server's.
constexpr std::size_t kHealthAnswerLimit = 4096;

// Whole seconds for messages, rounded down: 2500 ms gives "2".
std::string seconds(std::chrono::milliseconds duration) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

}  // namespace

// An absolute data home wins over the home folder. A relative one such as "data" is skipped rather
// than resolved against the working folder, and without an absolute path in either value the
// result is empty.
std::optional<std::filesystem::path> resolveServerDataFolder(
    const std::optional<std::string>& xdgDataHome,
    const std::optional<std::string>& home) {
  if (xdgDataHome && !xdgDataHome->empty() && xdgDataHome->front() == '/') {
    return std::filesystem::path(*xdgDataHome) / kServerDataFolderName;
  }
  if (home && !home->empty() && home->front() == '/') {
    return std::filesystem::path(*home) / ".local" / "share" / kServerDataFolderName;
  }
  return std::nullopt;
}

std::optional<BackendAddress> readClientConfig(const std::filesystem::path& file) {
  const auto text = readWholeFile(file);
  if (!text) {
    return std::nullopt;
  }
  // With exceptions off, broken text yields a discarded value, which is not an object and so ends
  // in the check below.
  const Json parsed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) {
    return std::nullopt;  // absent members, or a file still being written
  }
  const auto url = parsed.find("backendUrl");
  const auto key = parsed.find("anonKey");
  if (url == parsed.end() || key == parsed.end() || !url->is_string() || !key->is_string() ||
      url->get<std::string>().empty() || key->get<std::string>().empty()) {
    return std::nullopt;
  }
  return BackendAddress{url->get<std::string>(), key->get<std::string>()};
}

// The runner and the HTTP client are held by reference and must outlive this object, since the
// destructor may still use the runner.
LocalBackend::LocalBackend(ProcessRunner& runner, HttpClient& http, LocalBackendSettings settings)
    : runner_(runner), http_(http), settings_(std::move(settings)) {}

LocalBackend::~LocalBackend() {
  (void)stop();
}

std::filesystem::path LocalBackend::clientConfigFile() const {
  return settings_.dataFolder / kClientConfigFileName;
}

std::filesystem::path LocalBackend::logFile() const {
  return settings_.dataFolder / kServerLogFileName;
}

// A readable file is not enough, as it may remain from a server that has ended; only a 200 from
// the health endpoint within the timeout counts.
std::optional<BackendAddress> LocalBackend::answeringServer() {
  auto address = readClientConfig(clientConfigFile());
  if (!address) {
    return std::nullopt;
  }
  const std::atomic<bool> notCancelled{false};
  auto health = http_.get(address->url + "/auth/v1/health", settings_.healthTimeout,
                          kHealthAnswerLimit, notCancelled);
  if (!health || health->status != 200) {
    return std::nullopt;
  }
  return address;
}

Result<BackendAddress> LocalBackend::connect() {
  if (auto found = answeringServer()) {
    return *found;
  }
  return startServer();
}

Result<BackendAddress> LocalBackend::startServer() {
  std::error_code error;
  // create_directories returns true only when it made the folder, so the permissions of an
  // existing one stay as they are. The check after this block covers a failure of either call.
  if (std::filesystem::create_directories(settings_.dataFolder, error)) {
    std::filesystem::permissions(settings_.dataFolder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
  }
  if (error) {
    return Err("the local backend's data folder " + settings_.dataFolder.string() +
               " cannot be created: " + error.message());
  }
  // The file of a server that no longer answers would be read back as the new one's address.
  std::filesystem::remove(clientConfigFile(), error);

  // A free loopback port; no request log, which would grow for as long as the app runs.
  ProcessSpec spec;
  spec.argv = {settings_.serverExecutable.string(),
               "--data-dir",
               settings_.dataFolder.string(),
               "--port",
               "0",
               "--log-requests",
               "false"};
  if (settings_.soundsFolder) {
    spec.argv.insert(spec.argv.end(), {"--sounds-dir", settings_.soundsFolder->string()});
  }
  spec.errorLog = logFile();
  auto started = runner_.start(spec);
  if (!started) {
    return Err("the local backend service (" + settings_.serverExecutable.string() +
               ") could not be started: " + started.error());
  }
  child_ = *started;

  // Number of waits that fit in the timeout: 10000 ms at 250 ms gives 40. A zero interval cannot
  // be divided by, so the timeout's millisecond count is used instead.
  const std::int64_t polls = settings_.pollInterval.count() > 0
                                 ? settings_.startTimeout / settings_.pollInterval
                                 : settings_.startTimeout.count();
  // The bound is inclusive, so 40 polls mean 41 looks at the file, the first one right after the
  // launch.
  for (std::int64_t poll = 0; poll <= polls; ++poll) {
    if (auto address = readClientConfig(clientConfigFile())) {
      return *address;
    }
    if (auto status = runner_.exitStatus(*child_)) {
      // The process has already ended, so its id is dropped here and a later stop does not act on
      // it.
      child_.reset();
      return Err("the local backend service stopped while starting (exit status " +
                 std::to_string(*status) + "); its messages are in " + logFile().string());
    }
    runner_.sleepFor(settings_.pollInterval);
  }
  (void)stop();
  return Err("the local backend service did not start within " + seconds(settings_.startTimeout) +
             " s; its messages are in " + logFile().string());
}

// Does nothing when no process was started here or it was already stopped, so calling it again, as
// the destructor does, is harmless.
Status LocalBackend::stop() {
  if (!child_) {
    return Ok();
  }
  const ProcessId child = *child_;
  // Cleared before the runner is asked, so the id is given up even when stopping fails and is not
  // tried a second time.
  child_.reset();
  return runner_.stop(child, settings_.stopGrace);
}

}  // namespace veltumo
