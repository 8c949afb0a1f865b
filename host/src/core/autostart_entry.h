// Launch at log-in: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/com.veltumo.app.desktop)
// whose command line runs this executable with the one extra argument "--autostart".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace veltumo {

inline constexpr const char* kAutostartArgument = "--autostart";

// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart); empty when neither is usable.
std::optional<std::filesystem::path> resolveAutostartFolder(
    const std::optional<std::string>& xdgConfigHome,
    const std::optional<std::string>& home);
std::optional<std::filesystem::path> autostartFolderFromEnvironment();

// The Exec value that runs `executable` with "--autostart". The path is quoted as a single
// argument, so no character of it can add arguments or field codes.
Result<std::string> autostartExecLine(const std::string& executable);

class AutostartEntry {
 public:
  AutostartEntry(std::optional<std::filesystem::path> folder, std::string executable);

  // Whether the entry is there and not switched off (Hidden=true or
  // X-GNOME-Autostart-enabled=false, as desktop settings tools write it).
  Result<bool> isEnabled() const;
  Status setEnabled(bool enabled) const;

 private:
  Result<std::filesystem::path> path() const;

  std::optional<std::filesystem::path> folder_;
  std::string executable_;
};

}  // namespace veltumo
