// Event names the host emits to its windows.
#pragma once

namespace veltumo {

inline constexpr const char* kTrayCommandEvent = "veltumo://tray-command";
inline constexpr const char* kGlobalShortcutEvent = "veltumo://global-shortcut";
inline constexpr const char* kRuntimeResumedEvent = "veltumo://runtime-resumed";
inline constexpr const char* kMiniTimerStateEvent = "veltumo://mini-timer-state";
// The deep-link service's new-URL event: an array of "veltumo://" URLs.
inline constexpr const char* kDeepLinkEvent = "veltumo://deep-link";

}  // namespace veltumo
