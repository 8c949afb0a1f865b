// The per-user data folder: $XDG_CONFIG_HOME (else ~/.config) joined with the application
// identifier. It is created on first write, never on reading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veltumo {

// Empty when neither a usable (absolute) XDG_CONFIG_HOME nor HOME is known.
std::optional<std::filesystem::path> resolveDataFolder(
    const std::optional<std::string>& xdgConfigHome,
    const std::optional<std::string>& home);

std::optional<std::filesystem::path> dataFolderFromEnvironment();

}  // namespace veltumo
