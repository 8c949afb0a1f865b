/*
 * Locates the packaged server and the sound library from the executable's own path. The server
 * decides whether there is a layout at all; a missing sound folder only leaves that member empty.
 */
#include "core/installed_layout.h"

#include <system_error>

namespace veltumo {

std::optional<InstalledLayout> findInstalledLayout(const std::filesystem::path& executable,
                                                   const std::filesystem::path& serverFromBin,
                                                   const std::filesystem::path& soundsFromBin) {
  if (executable.empty() || !executable.is_absolute() || serverFromBin.empty()) {
    return std::nullopt;
  }
  const auto bin = executable.parent_path();
  // The ".." parts are folded as text: /opt/app/bin with ../lib/server gives /opt/app/lib/server.
  const auto server = (bin / serverFromBin).lexically_normal();
  std::error_code error;
  if (!std::filesystem::is_regular_file(server, error)) {
    return std::nullopt;
  }
  InstalledLayout layout{server, std::nullopt};
  if (!soundsFromBin.empty()) {
    const auto sounds = (bin / soundsFromBin).lexically_normal();
    if (std::filesystem::is_directory(sounds, error)) {
      layout.soundsFolder = sounds;
    }
  }
  return layout;
}

}  // namespace veltumo
