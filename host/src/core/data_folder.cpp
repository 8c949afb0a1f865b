/*
 * Picks the per-user folder from two environment values, preferring the XDG one, and only computes
 * the path without touching the disk.
 */
#include "core/data_folder.h"

#include "core/app_identity.h"
#include "core/environment.h"

namespace veltumo {

std::optional<std::filesystem::path> resolveDataFolder(
    const std::optional<std::string>& xdgConfigHome,
    const std::optional<std::string>& home) {
  // XDG base directories must be absolute; relative values are ignored.
  if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/') {
    return std::filesystem::path(*xdgConfigHome) / kAppIdentifier;
  }
  // An XDG value of "" or "cfg" falls through to here; a relative HOME is refused too, leaving no
  // folder.
  if (home && !home->empty() && home->front() == '/') {
    return std::filesystem::path(*home) / ".config" / kAppIdentifier;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> dataFolderFromEnvironment() {
  return resolveDataFolder(environmentValue("XDG_CONFIG_HOME"), environmentValue("HOME"));
}

}  // namespace veltumo
