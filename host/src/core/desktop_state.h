// The host's one shared state. Each member has its own lock and no code path holds two at once;
// the two flags are atomics read and written without a lock.
#pragma once

#include <atomic>

#include "core/desktop_records.h"
#include "core/guarded.h"
#include "core/mini_timer_state.h"
#include "core/shortcut_state.h"

namespace veltumo {

// The messages a command answers when a member's lock is unusable.
inline constexpr const char* kTrayStateUnavailable = "tray state unavailable";
inline constexpr const char* kMiniTimerStateUnavailable = "mini timer state unavailable";
inline constexpr const char* kPreferencesUnavailable = "desktop preferences unavailable";
inline constexpr const char* kShortcutStateUnavailable = "shortcut state unavailable";

inline TraySummary idleTraySummary() {
  return TraySummary{"Veltumo \u2014 no active session", false, false, false, "en"};
}

struct DesktopState {
  Guarded<TraySummary> tray{idleTraySummary()};
  Guarded<MiniTimerState> miniTimer;
  Guarded<DesktopNativePreferences> preferences;
  Guarded<ShortcutState> shortcuts;
  std::atomic<bool> keepRunningInTray{true};
  std::atomic<bool> quitting{false};
};

}  // namespace veltumo
