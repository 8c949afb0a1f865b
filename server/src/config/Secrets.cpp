/*
 * Keeps the JWT secret in the data folder and writes files that only their owner may read.
 * loadOrCreateSecrets takes the secret from the settings, else from secrets.json, else makes one
 * and stores it. Both public functions write through writePrivateFile, which fills a temporary
 * file and renames it over the target, so a reader sees the old content or the new, not a part.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include <sodium.h>
#include <nlohmann/json.hpp>

#include "config/Config.h"

namespace veltumo {
namespace {

std::string randomSecret() {
  // 48 random bytes become 96 hex digits, and the text buffer has one more place for the closing
  // zero.
  unsigned char bytes[48];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return hex;
}

// Writes the file with owner-only permissions from the start (no window where it is readable),
// then moves it into place.
Result<void, std::string> writePrivateFile(const std::filesystem::path& file,
                                           const std::string& content) {
  const auto temp = file.string() + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL insists on a new file: opening an existing one would keep its old mode and ignore 0600.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return fail("cannot create " + temp + ": " + std::generic_category().message(errno));
  }
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return fail("cannot write " + temp);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  ::fsync(fd);
  ::close(fd);
  // The temporary file lies in the target's folder, so the rename stays on one file system and is
  // atomic. The fsync comes first so that the new name does not point at unwritten data.
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail("cannot move " + temp + " into place");
  }
  return {};
}

}  // namespace

Result<void, std::string> loadOrCreateSecrets(Config& config) {
  if (sodium_init() < 0) {
    return fail(std::string("libsodium failed to initialise"));
  }
  std::error_code ec;
  std::filesystem::create_directories(config.dataDir, ec);
  if (ec) {
    return fail("cannot create data folder " + config.dataDir.string() + ": " + ec.message());
  }
  if (!config.jwtSecret.empty()) {
    return {};  // given by setting; nothing to store
  }
  const auto file = config.dataDir / "secrets.json";
  if (std::filesystem::exists(file)) {
    ::chmod(file.c_str(), 0600);
    std::ifstream in(file);
    // With exceptions off, broken or empty JSON gives a discarded value, which the next test turns
    // into an error.
    auto stored = nlohmann::json::parse(in, nullptr, false);
    if (stored.is_discarded() || !stored.is_object() || !stored.contains("jwtSecret") ||
        !stored["jwtSecret"].is_string() || stored["jwtSecret"].get<std::string>().size() < 32) {
      // Never overwrite: a replaced secret would silently sign out every user.
      return fail(file.string() + " is unreadable or has no jwtSecret; fix or remove it");
    }
    config.jwtSecret = stored["jwtSecret"].get<std::string>();
    return {};
  }
  config.jwtSecret = randomSecret();
  return writePrivateFile(file, nlohmann::json{{"jwtSecret", config.jwtSecret}}.dump() + "\n");
}

Result<void, std::string> writeClientConfigFile(const std::filesystem::path& file,
                                                const std::string& json) {
  return writePrivateFile(file, json);
}

}  // namespace veltumo
