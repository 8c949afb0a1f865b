// "desktop-preferences.json": start minimized and the global shortcuts, owned by the host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/desktop_records.h"
#include "core/result.h"

namespace veltumo {

inline constexpr const char* kPreferencesPathUnavailable = "desktop preferences path unavailable";

// Reads the text of the file. Any failure (no folder, no file, not JSON, a partial shortcuts
// object, trailing text) gives the complete defaults; absent members take their defaults.
DesktopNativePreferences parsePreferences(const std::string& text);
DesktopNativePreferences loadPreferencesFile(
    const std::optional<std::filesystem::path>& dataFolder);

// Writes compact JSON with the members in their fixed order.
std::string serializePreferences(const DesktopNativePreferences& preferences);
Status savePreferencesFile(const std::optional<std::filesystem::path>& dataFolder,
                           const DesktopNativePreferences& preferences);

}  // namespace veltumo
