#include "core/data_folder.h"

#include <cstdlib>

#include "core/app_identity.h"

namespace veltumo {

namespace {
std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}
}  // namespace

std::optional<std::filesystem::path> resolveDataFolder(
    const std::optional<std::string>& xdgConfigHome,
    const std::optional<std::string>& home) {
  // XDG base directories must be absolute; relative values are ignored.
  if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/') {
    return std::filesystem::path(*xdgConfigHome) / kAppIdentifier;
  }
  if (home && !home->empty() && home->front() == '/') {
    return std::filesystem::path(*home) / ".config" / kAppIdentifier;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> dataFolderFromEnvironment() {
  return resolveDataFolder(environmentValue("XDG_CONFIG_HOME"), environmentValue("HOME"));
}

}  // namespace veltumo
