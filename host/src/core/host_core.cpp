#include "core/host_core.h"

#include <utility>

#include "core/app_identity.h"
#include "core/command_args.h"
#include "core/deep_links.h"
#include "core/events.h"
#include "core/global_shortcuts.h"
#include "core/mini_timer_position_file.h"
#include "core/preferences_file.h"
#include "core/taskbar_progress.h"

namespace veltumo {

HostCore::HostCore(Shell& shell, HostOptions options)
    : shell_(shell),
      options_(std::move(options)),
      autostart_(options_.autostartFolder, options_.executablePath),
      miniTimer_(shell_, state_.miniTimer, options_.dataFolder, [this] { (void)refreshTray(); }),
      launchUrls_(deepLinkUrls(options_.launchArguments)),
      opener_(options_.config.backendUrl),
      updater_(options_.http, options_.updater) {
  registerCommands();
}

void HostCore::registerCommands() {
  commands_.add<NoArgs>("show_main_window", [this](const NoArgs&) -> CommandResult {
    showMainWindow();
    return Json(nullptr);
  });

  registerPreferenceCommands();
  registerMiniTimerCommands();
  registerShortcutCommands();
  registerUpdaterCommands();

  // Declared with their argument records so calls are checked already; their behaviour comes
  // with the rest of the desktop integration (tray, shortcuts, taskbar, notifications, updates).
  commands_.add<UpdateTraySummaryArgs>(
      "update_tray_summary", [this](const UpdateTraySummaryArgs& args) -> CommandResult {
        if (!state_.tray.with([&](TraySummary& summary) { summary = args.summary; })) {
          return Err(kTrayStateUnavailable);
        }
        if (auto refreshed = refreshTray(); !refreshed) {
          return Err(refreshed.error());
        }
        return Json(nullptr);
      });
  commands_.add<SyncTaskbarProgressArgs>(
      "sync_taskbar_progress", [this](const SyncTaskbarProgressArgs& args) -> CommandResult {
        if (!shell_.windowExists(kMainWindow)) {
          return Json(nullptr);
        }
        const auto progress = taskbarProgressOf(args.update);
        if (!progress) {
          return Err(progress.error());
        }
        if (auto set = shell_.setTaskbarProgress(*progress); !set) {
          return Err(set.error());
        }
        return Json(nullptr);
      });
  commands_.add<SendClickableNotificationArgs>(
      "send_clickable_notification",
      [this](const SendClickableNotificationArgs& args) -> CommandResult {
        shell_.showClickableNotification(args.title, args.body);
        return Json(nullptr);
      });
  // Off the UI thread: it waits for a shortcut change in flight, which may be waiting for the
  // desktop's answer.
  commands_.addBlocking<NoArgs>("prepare_for_update", [this](const NoArgs&) -> CommandResult {
    // Release what would stop the installer or confuse the user, then let the window close.
    persistMiniTimerPosition();
    if (shell_.windowExists(kMiniTimerWindow)) {
      (void)shell_.hideWindow(kMiniTimerWindow);
    }
    {
      // After an application in flight, so that none registers anything behind this release.
      std::lock_guard<std::mutex> changing(shortcutChange_);
      if (auto released = shell_.unregisterAllHotkeys(); !released) {
        return Err(released.error());
      }
    }
    if (shell_.trayExists()) {
      if (auto hidden = shell_.setTrayVisible(false); !hidden) {
        return Err(hidden.error());
      }
    }
    if (shell_.windowExists(kMainWindow)) {
      (void)shell_.setTaskbarProgress(TaskbarProgress{});
    }
    state_.quitting = true;
    return Json(nullptr);
  });
  // On the UI thread: the mini timer step does a window operation under the mini timer lock.
  commands_.add<NoArgs>("restore_after_update_failure", [this](const NoArgs&) -> CommandResult {
    state_.quitting = false;
    if (shell_.trayExists()) {
      if (auto shown = shell_.setTrayVisible(true); !shown) {
        return Err(shown.error());
      }
    }
    const auto applied =
        state_.shortcuts.with([](ShortcutState& shortcuts) { return shortcuts.appliedBindings; });
    if (!applied) {
      return Err(kShortcutStateUnavailable);
    }
    // A change in flight on a worker may be waiting for this thread, so it is not waited for.
    // It started after the release before the update (which waits for changes in flight), and
    // it ends with the applied bindings registered (the new ones, or the previous ones rolled
    // back), which is what this step is for; its failure is its own answer and the shortcut
    // error.
    if (std::unique_lock<std::mutex> changing(shortcutChange_, std::try_to_lock);
        changing.owns_lock()) {
      if (auto registered = applyGlobalShortcuts(shell_, state_, options_.dataFolder, *applied,
                                                 /*save=*/false);
          !registered) {
        return Err(registered.error());
      }
    }
    (void)miniTimer_.apply();
    return Json(nullptr);
  });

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
  // Both ask the notification server over the session bus, which may take a moment: they run
  // off the UI thread. With no permission model on Linux desktops, a request is a fresh check.
  const auto notificationPermission = [this](const NoArgs&) -> CommandResult {
    return Json(shell_.notificationPermissionGranted());
  };
  commands_.addBlocking<NoArgs>("is_notification_permission_granted", notificationPermission);
  commands_.addBlocking<NoArgs>("request_notification_permission", notificationPermission);
}

void HostCore::registerPreferenceCommands() {
  commands_.add<NoArgs>("get_desktop_system_settings", [this](const NoArgs&) -> CommandResult {
    DesktopSystemSettings settings;
    const auto preferences =
        state_.preferences.with([](DesktopNativePreferences& stored) { return stored; });
    if (!preferences) {
      return Err(kPreferencesUnavailable);
    }
    const auto shortcutError =
        state_.shortcuts.with([](ShortcutState& shortcuts) { return shortcuts.error; });
    if (!shortcutError) {
      return Err(kShortcutStateUnavailable);
    }
    const auto launchAtStartup = autostart_.isEnabled();
    if (!launchAtStartup) {
      return Err(launchAtStartup.error());
    }
    settings.launchAtStartup = *launchAtStartup;
    settings.startMinimized = preferences->startMinimized;
    settings.shortcuts = preferences->shortcuts;
    settings.shortcutError = *shortcutError;
    return toJson(settings);
  });

  commands_.add<SyncDesktopPreferencesArgs>(
      "sync_desktop_preferences", [this](const SyncDesktopPreferencesArgs& args) -> CommandResult {
        state_.keepRunningInTray = args.preferences.keepRunningInTray;
        return Json(nullptr);
      });

  commands_.add<EnabledArgs>("set_launch_at_startup",
                             [this](const EnabledArgs& args) -> CommandResult {
                               if (auto changed = autostart_.setEnabled(args.enabled); !changed) {
                                 return Err(changed.error());
                               }
                               auto enabled = autostart_.isEnabled();
                               if (!enabled) {
                                 return Err(enabled.error());
                               }
                               return Json(*enabled);
                             });

  commands_.add<EnabledArgs>(
      "set_start_minimized", [this](const EnabledArgs& args) -> CommandResult {
        // The file is written under the lock so that two changes cannot reach it out of order.
        const auto saved = state_.preferences.with([&](DesktopNativePreferences& stored) {
          DesktopNativePreferences changed = stored;
          changed.startMinimized = args.enabled;
          Status written = savePreferencesFile(options_.dataFolder, changed);
          if (written) {
            stored = changed;
          }
          return written;
        });
        if (!saved) {
          return Err(kPreferencesUnavailable);
        }
        if (!*saved) {
          return Err(saved->error());
        }
        return Json(nullptr);
      });
}

void HostCore::registerMiniTimerCommands() {
  auto answer = [](const Status& status) -> CommandResult {
    if (!status) {
      return Err(status.error());
    }
    return Json(nullptr);
  };
  commands_.add<SyncMiniTimerArgs>("sync_mini_timer",
                                   [this, answer](const SyncMiniTimerArgs& args) -> CommandResult {
                                     return answer(miniTimer_.sync(args.sync));
                                   });
  commands_.add<NoArgs>("get_mini_timer_state", [this](const NoArgs&) -> CommandResult {
    const auto snapshot = miniTimer_.snapshot();
    return snapshot ? toJson(*snapshot) : Json(nullptr);
  });
  commands_.add<NoArgs>("show_mini_timer", [this, answer](const NoArgs&) -> CommandResult {
    return answer(miniTimer_.show());
  });
  commands_.add<HideMiniTimerArgs>("hide_mini_timer",
                                   [this, answer](const HideMiniTimerArgs& args) -> CommandResult {
                                     return answer(miniTimer_.hide(args.manual));
                                   });
  commands_.add<ClearMiniTimerOwnerArgs>(
      "clear_mini_timer_owner",
      [this, answer](const ClearMiniTimerOwnerArgs& args) -> CommandResult {
        return answer(miniTimer_.clearOwner(args.ownerId));
      });
  commands_.add<DispatchMiniTimerActionArgs>(
      "dispatch_mini_timer_action",
      [this](const DispatchMiniTimerActionArgs& args) -> CommandResult {
        if (args.action != "pause" && args.action != "resume" && args.action != "skip") {
          return Err("unsupported mini timer action");
        }
        shell_.emit(kTrayCommandEvent, Json(args.action));
        return Json(nullptr);
      });
}

void HostCore::registerShortcutCommands() {
  // Off the UI thread: the desktop may ask the user before it grants the shortcuts.
  commands_.addBlocking<ConfigureGlobalShortcutsArgs>(
      "configure_global_shortcuts",
      [this](const ConfigureGlobalShortcutsArgs& args) -> CommandResult {
        if (auto applied = applyShortcuts(args.shortcuts, /*save=*/true); !applied) {
          return Err(applied.error());
        }
        return Json(nullptr);
      });
}

Status HostCore::applyShortcuts(const DesktopShortcutBindings& bindings, bool save) {
  std::lock_guard<std::mutex> changing(shortcutChange_);
  return applyGlobalShortcuts(shell_, state_, options_.dataFolder, bindings, save);
}

void HostCore::registerUpdaterCommands() {
  // Checks and downloads wait on the network, and installs copy the package: they run off the UI
  // thread.
  commands_.addBlocking<UpdaterCheckArgs>("updater_check",
                                          [this](const UpdaterCheckArgs& args) -> CommandResult {
                                            return updater_.check(args.timeoutMs);
                                          });
  commands_.addBlocking<UpdateHandleArgs>(
      "updater_download", [this](const UpdateHandleArgs& args) -> CommandResult {
        auto done = updater_.download(args.handle, [this](const Json& payload) {
          shell_.emit(kUpdaterProgressEvent, payload);
        });
        if (!done) {
          return Err(done.error());
        }
        return Json(nullptr);
      });
  commands_.addBlocking<UpdateHandleArgs>("updater_install",
                                          [this](const UpdateHandleArgs& args) -> CommandResult {
                                            auto installed = updater_.install(args.handle);
                                            if (!installed) {
                                              return Err(installed.error());
                                            }
                                            // The new executable takes this process's place once
                                            // the event loop has ended.
                                            persistMiniTimerPosition();
                                            state_.quitting = true;
                                            shell_.relaunchApplication(installed->string());
                                            return Json(nullptr);
                                          });
  commands_.add<UpdateHandleArgs>("updater_release",
                                  [this](const UpdateHandleArgs& args) -> CommandResult {
                                    if (auto released = updater_.release(args.handle); !released) {
                                      return Err(released.error());
                                    }
                                    return Json(nullptr);
                                  });
}

void HostCore::onHotkey(const std::string& hotkeyId, bool pressed) {
  if (!pressed) {
    return;
  }
  const auto action = state_.shortcuts.with([&](ShortcutState& shortcuts) {
    const auto found = shortcuts.hotkeys.find(hotkeyId);
    return found == shortcuts.hotkeys.end() ? std::string() : found->second;
  });
  if (!action || action->empty()) {
    return;
  }
  if (*action == "toggle-timer") {
    shell_.emit(kGlobalShortcutEvent, Json("toggle-timer"));
  } else if (*action == "open-veltumo") {
    showMainWindow();
  } else if (*action == "toggle-mini-timer") {
    toggleMiniTimer();
  }
}

void HostCore::toggleMiniTimer() {
  const bool visible =
      shell_.windowExists(kMiniTimerWindow) && shell_.windowVisible(kMiniTimerWindow);
  state_.miniTimer.with([&](MiniTimerState& mini) { mini.visible = visible; });
  const Status done = visible ? miniTimer_.hide(true) : miniTimer_.show();
  if (!done) {
    showMainWindow();
  }
}

Status HostCore::refreshTray() {
  const auto summary = state_.tray.with([](TraySummary& stored) { return stored; });
  if (!summary) {
    return Err(kTrayStateUnavailable);
  }
  // The two locks are taken one after the other, never together.
  const auto mini = state_.miniTimer.with([](MiniTimerState& state) {
    const bool canShow = state.sync && state.sync->snapshot.authenticated;
    return std::pair<bool, bool>(state.visible, canShow);
  });
  if (!mini) {
    return Err(kMiniTimerStateUnavailable);
  }
  if (!shell_.trayExists()) {
    return Err(kTrayUnavailable);
  }
  if (auto set = shell_.setTrayMenu(buildTrayMenu(*summary, mini->first, mini->second)); !set) {
    return set;
  }
  return shell_.setTrayTooltip(summary->status);
}

void HostCore::onTrayMenuItem(const std::string& itemId) {
  if (itemId == "open") {
    showMainWindow();
  } else if (itemId == "pause" || itemId == "resume" || itemId == "skip") {
    shell_.emit(kTrayCommandEvent, Json(itemId));
  } else if (itemId == "show_mini") {
    (void)miniTimer_.show();
  } else if (itemId == "hide_mini") {
    (void)miniTimer_.hide(true);
  } else if (itemId == "quit") {
    quit();
  }
}

void HostCore::onNotificationClicked() {
  showMainWindow();
}

void HostCore::onTrayActivated() {
  showMainWindow();
}

Status HostCore::startUp() {
  const DesktopNativePreferences preferences = loadPreferencesFile(options_.dataFolder);
  state_.preferences.with([&](DesktopNativePreferences& stored) { stored = preferences; });

  // In the background: the desktop's shortcut portal may ask the user first, and the window must
  // not wait for that answer. A failure stays in the shortcut state, where the settings find it.
  shell_.runInBackground([this, shortcuts = preferences.shortcuts] {
    (void)applyShortcuts(shortcuts, /*save=*/false);
  });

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

  // The tray starts from the idle summary with the mini timer item disabled.
  const TraySummary idle = idleTraySummary();
  return shell_.createTray(buildTrayMenu(idle, false, false), idle.status);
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
  return miniTimer_.hide(manual);
}

void HostCore::persistMiniTimerPosition() {
  miniTimer_.persistPosition();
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
      // The window goes and the process with it: a hidden mini timer window would otherwise
      // keep the application running (after "prepare_for_update", for one).
      shell_.exitApplication(0);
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
