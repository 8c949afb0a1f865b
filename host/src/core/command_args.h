// The named arguments of each host command, as records: the bridge reads them before a handler
// runs.
#pragma once

#include <cstdint>
#include <string>

#include "core/desktop_records.h"

namespace veltumo {

// With no field to visit, no call can be refused for a missing field. CommandTable::readArgs still
// refuses raw arguments that are neither null nor an object.
struct NoArgs {};
template <class V>
void visitFields(V& /*v*/, NoArgs& /*r*/) {}

// The handler of "sync_desktop_preferences" keeps only keepRunningInTray from this record; the
// other preferences are read and then dropped.
struct SyncDesktopPreferencesArgs {
  DesktopPreferences preferences;
};
template <class V>
void visitFields(V& v, SyncDesktopPreferencesArgs& r) {
  // The quoted name is the key the page sends, so changing it breaks callers, while renaming the
  // C++ member does not.
  v("preferences", r.preferences);
}

struct UpdateTraySummaryArgs {
  TraySummary summary;
};
template <class V>
void visitFields(V& v, UpdateTraySummaryArgs& r) {
  v("summary", r.summary);
}

struct SyncMiniTimerArgs {
  MiniTimerSync sync;
};
template <class V>
void visitFields(V& v, SyncMiniTimerArgs& r) {
  v("sync", r.sync);
}

struct HideMiniTimerArgs {
  // The tray item, the hotkey and a close request on the mini timer window all hide it with true;
  // the command passes on what the page sent.
  bool manual = false;
};
template <class V>
void visitFields(V& v, HideMiniTimerArgs& r) {
  v("manual", r.manual);
}

struct ClearMiniTimerOwnerArgs {
  std::string ownerId;
};
template <class V>
void visitFields(V& v, ClearMiniTimerOwnerArgs& r) {
  v("ownerId", r.ownerId);
}

struct DispatchMiniTimerActionArgs {
  // The handler accepts just "pause", "resume" and "skip", and emits them as the same event the
  // tray menu items use.
  std::string action;
};
template <class V>
void visitFields(V& v, DispatchMiniTimerActionArgs& r) {
  v("action", r.action);
}

// Shared by "set_launch_at_startup" and "set_start_minimized", so a change here reaches both
// commands.
struct EnabledArgs {
  bool enabled = false;
};
template <class V>
void visitFields(V& v, EnabledArgs& r) {
  v("enabled", r.enabled);
}

struct SyncTaskbarProgressArgs {
  TaskbarProgressUpdate update;
};
template <class V>
void visitFields(V& v, SyncTaskbarProgressArgs& r) {
  v("update", r.update);
}

struct ConfigureGlobalShortcutsArgs {
  DesktopShortcutBindings shortcuts;
};
template <class V>
void visitFields(V& v, ConfigureGlobalShortcutsArgs& r) {
  v("shortcuts", r.shortcuts);
}

struct SendClickableNotificationArgs {
  std::string title;
  std::string body;
};
template <class V>
void visitFields(V& v, SendClickableNotificationArgs& r) {
  v("title", r.title);
  v("body", r.body);
}

struct OpenUrlArgs {
  std::string url;
};
template <class V>
void visitFields(V& v, OpenUrlArgs& r) {
  v("url", r.url);
}

struct UpdaterCheckArgs {
  double timeoutMs = 0;
};
template <class V>
void visitFields(V& v, UpdaterCheckArgs& r) {
  v("timeoutMs", r.timeoutMs);
}

struct UpdateHandleArgs {
  // One handle type serves download, install and release. It is unsigned, so a negative number is
  // refused before the updater sees it.
  std::uint64_t handle = 0;
};
template <class V>
void visitFields(V& v, UpdateHandleArgs& r) {
  v("handle", r.handle);
}

}  // namespace veltumo
