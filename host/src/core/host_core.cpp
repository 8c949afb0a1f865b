#include "core/host_core.h"

#include <utility>

#include "core/app_identity.h"
#include "core/command_args.h"
#include "core/deep_links.h"
#include "core/events.h"
#include "core/mini_timer_position_file.h"
#include "core/preferences_file.h"

namespace veltumo {

HostCore::HostCore(Shell& shell, HostOptions options)
    : shell_(shell),
      options_(std::move(options)),
      launchUrls_(deepLinkUrls(options_.launchArguments)),
      opener_(options_.config.backendUrl) {
  registerCommands();
}

void HostCore::registerCommands() {
  commands_.add<NoArgs>("show_main_window", [this](const NoArgs&) -> CommandResult {
    showMainWindow();
    return Json(nullptr);
  });

  // Declared with their argument records so calls are checked already; their behaviour comes
  // with the desktop integration (tray, mini timer, shortcuts, taskbar, notifications, updates).
  commands_.addNotYetAvailable<NoArgs>("get_desktop_system_settings");
  commands_.addNotYetAvailable<SyncDesktopPreferencesArgs>("sync_desktop_preferences");
  commands_.addNotYetAvailable<UpdateTraySummaryArgs>("update_tray_summary");
  commands_.addNotYetAvailable<SyncMiniTimerArgs>("sync_mini_timer");
  commands_.addNotYetAvailable<NoArgs>("get_mini_timer_state");
  commands_.addNotYetAvailable<NoArgs>("show_mini_timer");
  commands_.addNotYetAvailable<HideMiniTimerArgs>("hide_mini_timer");
  commands_.addNotYetAvailable<ClearMiniTimerOwnerArgs>("clear_mini_timer_owner");
  commands_.addNotYetAvailable<DispatchMiniTimerActionArgs>("dispatch_mini_timer_action");
  commands_.addNotYetAvailable<EnabledArgs>("set_launch_at_startup");
  commands_.addNotYetAvailable<EnabledArgs>("set_start_minimized");
  commands_.addNotYetAvailable<SyncTaskbarProgressArgs>("sync_taskbar_progress");
  commands_.addNotYetAvailable<ConfigureGlobalShortcutsArgs>("configure_global_shortcuts");
  commands_.addNotYetAvailable<SendClickableNotificationArgs>("send_clickable_notification");
  commands_.addNotYetAvailable<NoArgs>("prepare_for_update");
  commands_.addNotYetAvailable<NoArgs>("restore_after_update_failure");

  // Shell services.
  commands_.add<NoArgs>("get_deep_link_launch_urls",
                        [this](const NoArgs&) -> CommandResult { return Json(launchUrls_); });
  commands_.add<OpenUrlArgs>("open_url", [this](const OpenUrlArgs& args) -> CommandResult {
    if (!opener_.allows(args.url)) {
      return Err("open_url refused: only the backend's https sign-in addresses can be opened");
    }
    auto opened = shell_.openInBrowser(args.url);
    if (!opened) {
      return Err(opened.error());
    }
    return Json(nullptr);
  });
  commands_.add<NoArgs>("get_app_version",
                        [](const NoArgs&) -> CommandResult { return Json(kAppVersion); });
}

Status HostCore::startUp() {
  const DesktopNativePreferences preferences = loadPreferencesFile(options_.dataFolder);
  state_.preferences.with([&](DesktopNativePreferences& stored) { stored = preferences; });

  // Global shortcuts: the stored bindings are applied here, without saving them.

  bool deepLinkLaunch = false;
  for (const auto& argument : options_.launchArguments) {
    deepLinkLaunch = deepLinkLaunch || isDeepLinkLaunchArgument(argument);
  }
  if (deepLinkLaunch || !preferences.startMinimized) {
    showMainWindow();
  }

  if (auto position = loadMiniTimerPosition(options_.dataFolder)) {
    state_.miniTimer.with([&](MiniTimerState& mini) { mini.rememberedPosition = position; });
  }

  // Tray: the icon and its menu are created here; a failure ends start-up.
  return Ok();
}

void HostCore::showMainWindow() {
  if (!shell_.windowExists(kMainWindow)) {
    return;
  }
  (void)shell_.unminimizeWindow(kMainWindow);
  (void)shell_.showWindow(kMainWindow);
  (void)shell_.focusWindow(kMainWindow);
}

Status HostCore::hideMiniTimer(bool manual) {
  persistMiniTimerPosition();
  const bool updated = state_.miniTimer.with([&](MiniTimerState& mini) {
    mini.requested = false;
    if (manual) {
      mini.dismissedSessionKey =
          mini.sync ? std::optional<std::string>(mini.sync->snapshot.sessionKey) : std::nullopt;
    }
    mini.visible = false;
  });
  if (!updated) {
    return Err(kMiniTimerStateUnavailable);
  }
  if (shell_.windowExists(kMiniTimerWindow)) {
    auto hidden = shell_.hideWindow(kMiniTimerWindow);
    if (!hidden) {
      return hidden;
    }
  }
  // The tray menu is refreshed here once the tray exists.
  return Ok();
}

void HostCore::persistMiniTimerPosition() {
  if (!shell_.windowExists(kMiniTimerWindow)) {
    return;
  }
  const auto position = shell_.windowOuterPosition(kMiniTimerWindow);
  if (!position) {
    return;
  }
  state_.miniTimer.with([&](MiniTimerState& mini) { mini.rememberedPosition = position; });
  saveMiniTimerPosition(options_.dataFolder, *position);
}

void HostCore::quit() {
  persistMiniTimerPosition();
  state_.quitting = true;
  shell_.exitApplication(0);
}

CommandResult HostCore::onCommand(const std::string& name, const Json& args) {
  return commands_.dispatch(name, args);
}

void HostCore::onRelaunch(const std::vector<std::string>& arguments,
                          const std::string& /*workingFolder*/) {
  const auto urls = deepLinkUrls(arguments);
  if (!urls.empty()) {
    shell_.emit(kDeepLinkEvent, Json(urls));
  }
  showMainWindow();
}

CloseDecision HostCore::onCloseRequested(const std::string& label) {
  if (label == kMainWindow) {
    if (state_.quitting) {
      return CloseDecision::kClose;
    }
    if (state_.keepRunningInTray) {
      (void)shell_.hideWindow(kMainWindow);
      return CloseDecision::kKeepOpen;
    }
    quit();
    return CloseDecision::kKeepOpen;
  }
  if (label == kMiniTimerWindow) {
    (void)hideMiniTimer(true);
    return CloseDecision::kKeepOpen;
  }
  return CloseDecision::kClose;
}

void HostCore::onWindowMoved(const std::string& label, std::int32_t x, std::int32_t y) {
  if (label != kMiniTimerWindow) {
    return;
  }
  state_.miniTimer.with([&](MiniTimerState& mini) {
    mini.rememberedPosition = StoredWindowPosition{x, y};
  });
}

void HostCore::onResumed() {
  shell_.emit(kRuntimeResumedEvent, Json(nullptr));
  const auto snapshot = state_.miniTimer.with([](MiniTimerState& mini) {
    return mini.sync ? std::optional<MiniTimerSnapshot>(mini.sync->snapshot) : std::nullopt;
  });
  if (snapshot && *snapshot && shell_.windowExists(kMiniTimerWindow)) {
    shell_.emit(kMiniTimerStateEvent, toJson(**snapshot));
  }
}

}  // namespace veltumo
