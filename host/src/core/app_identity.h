// Who the application is, fixed at build time.
#pragma once

namespace veltumo {

inline constexpr const char* kProductName = "Veltumo";
// AutostartEntry builds its file name from this value, giving "com.veltumo.app.desktop". After a
// change, an entry written under the old name is no longer found or removed.
inline constexpr const char* kAppIdentifier = "com.veltumo.app";
inline constexpr const char* kAppVersion = "0.6.14";
inline constexpr const char* kDeepLinkScheme = "veltumo";
inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kMiniTimerWindow = "mini-timer";
inline constexpr const char* kPreferencesFileName = "desktop-preferences.json";
inline constexpr const char* kMiniTimerPositionFileName = "mini-timer-position.json";

}  // namespace veltumo
