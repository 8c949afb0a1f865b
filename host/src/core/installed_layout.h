// Where an installed copy finds the files installed beside it. The paths are relative to the
// executable's folder (fixed by the build's install directories), so an installation moved as a
// whole still finds them. A run from the build tree has no packaged server next to it.
#pragma once

#include <filesystem>
#include <optional>

namespace veltumo {

struct InstalledLayout {
  std::filesystem::path serverExecutable;
  // The packaged sound library; empty when it was not installed.
  std::optional<std::filesystem::path> soundsFolder;
};

// Empty when no server executable sits at `serverFromBin` relative to the executable's folder.
std::optional<InstalledLayout> findInstalledLayout(const std::filesystem::path& executable,
                                                   const std::filesystem::path& serverFromBin,
                                                   const std::filesystem::path& soundsFromBin);

}  // namespace veltumo
