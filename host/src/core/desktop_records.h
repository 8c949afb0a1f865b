// The records that cross between the UI and the host, member by member, in their written order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_fields.h"

namespace veltumo {

struct DesktopPreferences {
  bool keepRunningInTray = true;
  std::string miniTimerMode;
  bool miniTimerAlwaysOnTop = true;
  std::string language;
};
// A record's visitFields names the members that cross: one that is not passed to v here is neither
// read nor written, so a new member needs a line in both places.
template <class V>
void visitFields(V& v, DesktopPreferences& r) {
  v("keepRunningInTray", r.keepRunningInTray);
  v("miniTimerMode", r.miniTimerMode);
  v("miniTimerAlwaysOnTop", r.miniTimerAlwaysOnTop);
  v("language", r.language);
}

// idleTraySummary fills this record by position. Inserting or reordering members would shift its
// values, and a swap among the three flags would still compile.
struct TraySummary {
  std::string status;
  bool active = false;
  bool running = false;
  bool canSkip = false;
  std::string language;
};
template <class V>
void visitFields(V& v, TraySummary& r) {
  v("status", r.status);
  v("active", r.active);
  v("running", r.running);
  v("canSkip", r.canSkip);
  v("language", r.language);
}

struct MiniTimerLabels {
  std::string idle;
  std::string pause;
  std::string resume;
  std::string skip;
  std::string hide;
};
template <class V>
void visitFields(V& v, MiniTimerLabels& r) {
  v("idle", r.idle);
  v("pause", r.pause);
  v("resume", r.resume);
  v("skip", r.skip);
  v("hide", r.hide);
}

struct MiniTimerSnapshot {
  // The tray can offer to show the mini timer only when a sync has arrived and this is true; see
  // HostCore::refreshTray.
  bool authenticated = false;
  // May be absent, unlike the ownerId of "clear_mini_timer_owner", which is a plain string.
  std::optional<std::string> ownerId;
  std::string sessionKey;
  bool active = false;
  bool running = false;
  bool canSkip = false;
  std::string status;
  std::optional<std::string> context;
  std::optional<std::string> stage;
  double displaySeconds = 0;
  double capturedAt = 0;
  // Empty means there is no deadline, which a plain 0 could not tell apart from a real value.
  std::optional<double> deadlineAt;
  std::string clockDirection;
  std::string theme;
  std::string language;
  MiniTimerLabels labels;
};
template <class V>
void visitFields(V& v, MiniTimerSnapshot& r) {
  v("authenticated", r.authenticated);
  v("ownerId", r.ownerId);
  v("sessionKey", r.sessionKey);
  v("active", r.active);
  v("running", r.running);
  v("canSkip", r.canSkip);
  v("status", r.status);
  v("context", r.context);
  v("stage", r.stage);
  v("displaySeconds", r.displaySeconds);
  v("capturedAt", r.capturedAt);
  v("deadlineAt", r.deadlineAt);
  v("clockDirection", r.clockDirection);
  v("theme", r.theme);
  v("language", r.language);
  v("labels", r.labels);
}

struct MiniTimerSync {
  std::string mode;
  bool alwaysOnTop = false;
  // On resume the host emits the held snapshot to the mini timer window again, without asking the
  // page for a new one.
  MiniTimerSnapshot snapshot;
};
template <class V>
void visitFields(V& v, MiniTimerSync& r) {
  v("mode", r.mode);
  v("alwaysOnTop", r.alwaysOnTop);
  v("snapshot", r.snapshot);
}

struct TaskbarProgressUpdate {
  std::string state;
  // Absent is distinct from 0. The value is not limited here: taskbarProgressOf interprets it
  // together with state and can refuse the update.
  std::optional<std::uint64_t> progress;
};
template <class V>
void visitFields(V& v, TaskbarProgressUpdate& r) {
  v("state", r.state);
  v("progress", r.progress);
}

// These strings go through parseShortcutBindings before they are registered, so a changed default
// must be one it accepts.
struct DesktopShortcutBindings {
  std::string toggleTimer = "Ctrl+Alt+Space";
  std::string openVeltumo = "Ctrl+Alt+S";
  std::string toggleMiniTimer = "Ctrl+Alt+M";

  bool operator==(const DesktopShortcutBindings&) const = default;
};
template <class V>
void visitFields(V& v, DesktopShortcutBindings& r) {
  v("toggleTimer", r.toggleTimer);
  v("openVeltumo", r.openVeltumo);
  v("toggleMiniTimer", r.toggleMiniTimer);
}

// The contents of "desktop-preferences.json". Reading the file has its own defaults rule
// (loadPreferencesFile); as a record both members are required.
struct DesktopNativePreferences {
  // When true, start-up leaves the main window unshown, unless an argument is a deep link.
  bool startMinimized = false;
  DesktopShortcutBindings shortcuts;

  bool operator==(const DesktopNativePreferences&) const = default;
};
template <class V>
void visitFields(V& v, DesktopNativePreferences& r) {
  v("startMinimized", r.startMinimized);
  v("shortcuts", r.shortcuts);
}

struct StoredWindowPosition {
  // Signed, because a monitor left of or above the primary one can give negative coordinates.
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const StoredWindowPosition&) const = default;
};
template <class V>
void visitFields(V& v, StoredWindowPosition& r) {
  v("x", r.x);
  v("y", r.y);
}

// Put together for each "get_desktop_system_settings" call and not stored as a whole: the
// autostart entry, the preferences and the shortcut state each supply a part.
struct DesktopSystemSettings {
  bool launchAtStartup = false;
  bool startMinimized = false;
  // Taken from the preferences, not from the applied bindings, so after a refused registration at
  // start-up it still shows the stored choice.
  DesktopShortcutBindings shortcuts;
  // The message of the last failed registration; a later successful one clears it.
  std::optional<std::string> shortcutError;
};
template <class V>
void visitFields(V& v, DesktopSystemSettings& r) {
  v("launchAtStartup", r.launchAtStartup);
  v("startMinimized", r.startMinimized);
  v("shortcuts", r.shortcuts);
  v("shortcutError", r.shortcutError);
}

}  // namespace veltumo
