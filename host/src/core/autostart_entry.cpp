/*
 * Switches starting at login on and off through a desktop file in the user's autostart folder. The
 * folder comes from the environment, and the file's presence and contents are the only state:
 * nothing is cached, so each query reads the disk again. Enabling builds the command line first
 * and then replaces the file; disabling removes it. An unknown folder is reported as an error by
 * each operation.
 */
#include "core/autostart_entry.h"

#include <sstream>
#include <system_error>

#include "core/app_identity.h"
#include "core/environment.h"
#include "core/file_io.h"

namespace veltumo {

namespace {

constexpr const char* kNoFolder =
    "the autostart folder is unknown (neither XDG_CONFIG_HOME nor HOME)";

// Also strips a carriage return, so files with CRLF line ends read the same. A blank text gives an
// empty one.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

// A relative or empty value counts as unset: with XDG_CONFIG_HOME "conf" and HOME "/home/u" the
// result is "/home/u/.config/autostart".
std::optional<std::filesystem::path> resolveAutostartFolder(
    const std::optional<std::string>& xdgConfigHome,
    const std::optional<std::string>& home) {
  if (xdgConfigHome && !xdgConfigHome->empty() && xdgConfigHome->front() == '/') {
    return std::filesystem::path(*xdgConfigHome) / "autostart";
  }
  if (home && !home->empty() && home->front() == '/') {
    return std::filesystem::path(*home) / ".config" / "autostart";
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> autostartFolderFromEnvironment() {
  return resolveAutostartFolder(environmentValue("XDG_CONFIG_HOME"), environmentValue("HOME"));
}

Result<std::string> autostartExecLine(const std::string& executable) {
  if (executable.empty() || executable.front() != '/') {
    return Err("the executable's path is unknown");
  }
  // Inside a quoted argument '"', '`', '$' and '\' take a backslash; the desktop file's string
  // escaping then doubles every backslash, and '%' is written "%%" so it is never a field code.
  std::string quoted = "\"";
  for (const char c : executable) {
    if (c == '\n' || c == '\r' || c == '\t') {
      return Err("the executable's path cannot be written to an autostart entry");
    }
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      // One backslash becomes two for the quoting and then four for the string escaping.
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += "\" ";
  quoted += kAutostartArgument;
  return quoted;
}

AutostartEntry::AutostartEntry(std::optional<std::filesystem::path> folder, std::string executable)
    : folder_(std::move(folder)), executable_(std::move(executable)) {}

Result<std::filesystem::path> AutostartEntry::path() const {
  if (!folder_) {
    return Err(kNoFolder);
  }
  return *folder_ / (std::string(kAppIdentifier) + ".desktop");
}

// A missing file means disabled. An existing one means enabled unless its main group says
// Hidden=true or X-GNOME-Autostart-enabled=false, in exactly that letter case.
Result<bool> AutostartEntry::isEnabled() const {
  auto file = path();
  if (!file) {
    return Err(file.error());
  }
  std::error_code error;
  if (!std::filesystem::exists(*file, error)) {
    // exists() also answers false when the lookup fails, so the error code separates that from a
    // file that is absent.
    if (error) {
      return Err("could not read " + file->string() + ": " + error.message());
    }
    return false;
  }
  const auto text = readWholeFile(*file);
  if (!text) {
    return Err("could not read " + file->string());
  }
  std::istringstream lines(*text);
  std::string line;
  bool inEntry = false;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    if (!line.empty() && line.front() == '[') {
      // Keys in other groups are skipped, so a Hidden line under another heading has no effect.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry) {
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      continue;
    }
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = trimmed(line.substr(equals + 1));
    if ((key == "Hidden" && value == "true") ||
        (key == "X-GNOME-Autostart-enabled" && value == "false")) {
      return false;
    }
  }
  return true;
}

// Disabling twice succeeds, because removing a missing file sets no error. Enabling writes the
// whole entry anew, so an earlier Hidden=true disappears. An executable path that cannot be
// written fails before the file is touched.
Status AutostartEntry::setEnabled(bool enabled) const {
  auto file = path();
  if (!file) {
    return Err(file.error());
  }
  if (!enabled) {
    std::error_code error;
    std::filesystem::remove(*file, error);
    if (error) {
      return Err("could not remove " + file->string() + ": " + error.message());
    }
    return Ok();
  }
  auto exec = autostartExecLine(executable_);
  if (!exec) {
    return Err(exec.error());
  }
  std::string entry = "[Desktop Entry]\n";
  entry += "Type=Application\n";
  entry += std::string("Name=") + kProductName + "\n";
  entry += "Exec=" + *exec + "\n";
  entry += "Icon=veltumo\n";
  entry += "Terminal=false\n";
  entry += "X-GNOME-Autostart-enabled=true\n";
  return replaceFile(*file, entry);
}

}  // namespace veltumo
