/*
 * Converts the desktop preferences to and from JSON in the data folder. Loading never reports an
 * error: a missing folder, unreadable file or malformed content gives the defaults. Saving does
 * report failure, so a caller can tell that a change was not kept.
 */
#include "core/preferences_file.h"

#include "core/app_identity.h"
#include "core/file_io.h"

namespace veltumo {

DesktopNativePreferences parsePreferences(const std::string& text) {
  // parse() refuses anything but white space after the value and invalid UTF-8.
  const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    return {};
  }
  DesktopNativePreferences preferences;
  if (auto member = json.find("startMinimized"); member != json.end()) {
    // One malformed member discards the whole file: with "startMinimized" set to "yes", even valid
    // shortcuts fall back to their defaults. A member that is absent merely keeps its own default.
    if (!member->is_boolean()) {
      return {};
    }
    preferences.startMinimized = member->get<bool>();
  }
  if (auto member = json.find("shortcuts"); member != json.end()) {
    auto shortcuts = readRecord<DesktopShortcutBindings>(*member, "shortcuts");
    if (!shortcuts) {
      return {};
    }
    preferences.shortcuts = *shortcuts;
  }
  return preferences;
}

DesktopNativePreferences loadPreferencesFile(
    const std::optional<std::filesystem::path>& dataFolder) {
  if (!dataFolder) {
    return {};
  }
  const auto text = readWholeFile(*dataFolder / kPreferencesFileName);
  if (!text) {
    return {};
  }
  return parsePreferences(*text);
}

std::string serializePreferences(const DesktopNativePreferences& preferences) {
  return toJson(preferences).dump();
}

Status savePreferencesFile(const std::optional<std::filesystem::path>& dataFolder,
                           const DesktopNativePreferences& preferences) {
  if (!dataFolder) {
    return Err(kPreferencesPathUnavailable);
  }
  return replaceFile(*dataFolder / kPreferencesFileName, serializePreferences(preferences));
}

}  // namespace veltumo
