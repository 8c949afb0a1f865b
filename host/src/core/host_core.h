// The platform-free host: shared state, the command table, start-up, the relaunch, window-event
// and run-event handlers.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/autostart_entry.h"
#include "core/command_table.h"
#include "core/desktop_state.h"
#include "core/mini_timer_controller.h"
#include "core/runtime_config.h"
#include "core/updater.h"
#include "core/url_policy.h"
#include "shell/shell.h"

namespace veltumo {

struct HostOptions {
  std::optional<std::filesystem::path> dataFolder;
  RuntimeConfig config;
  // The launch's arguments without the program name.
  std::vector<std::string> launchArguments;
  // Where the log-in auto-start entry lives, and the executable it starts.
  std::optional<std::filesystem::path> autostartFolder;
  std::string executablePath;
  // The self-updater: its settings and the network it uses (none: checks fail).
  UpdaterSettings updater;
  HttpClient* http = nullptr;
};

class HostCore : public ShellListener {
 public:
  HostCore(Shell& shell, HostOptions options);

  DesktopState& state() { return state_; }
  CommandTable& commands() { return commands_; }
  const RuntimeConfig& config() const { return options_.config; }

  // Runs once after the windows exist and before any event is handled.
  Status startUp();

  // Un-minimise, show and focus the main window; failures are ignored.
  void showMainWindow();

  MiniTimerController& miniTimer() { return miniTimer_; }

  // Hides the mini timer; a manual hide dismisses the current timer session.
  Status hideMiniTimer(bool manual);

  // Remembers the mini timer window's position and writes it to its file.
  void persistMiniTimerPosition();

  // Saves the mini timer position, marks the host as quitting and ends the process with code 0.
  void quit();

  // Stops work that runs off the UI thread (transfers of the updater), before the host goes.
  void stopBackgroundWork() { updater_.cancel(); }

  CommandResult onCommand(const std::string& name, const Json& args) override;
  bool commandBlocks(const std::string& name) const override { return commands_.blocks(name); }
  void onRelaunch(const std::vector<std::string>& arguments,
                  const std::string& workingFolder) override;
  CloseDecision onCloseRequested(const std::string& label) override;
  void onWindowMoved(const std::string& label, std::int32_t x, std::int32_t y) override;
  void onHotkey(const std::string& hotkeyId, bool pressed) override;
  void onTrayMenuItem(const std::string& itemId) override;
  void onTrayActivated() override;
  void onNotificationClicked() override;
  void onResumed() override;

  // Shows the mini timer when it is hidden and hides it when shown; falls back to the main
  // window when the mini timer cannot be shown (no signed-in user yet).
  void toggleMiniTimer();

 private:
  void registerCommands();
  void registerPreferenceCommands();
  void registerMiniTimerCommands();
  void registerShortcutCommands();
  void registerUpdaterCommands();
  // `applyGlobalShortcuts` with the shortcut service to itself for the whole call.
  Status applyShortcuts(const DesktopShortcutBindings& bindings, bool save);

 public:
  // Rebuilds the tray menu and tooltip from the stored summary.
  Status refreshTray();

 private:
  Shell& shell_;
  HostOptions options_;
  // Services in their set-up order (the single-instance guard and global shortcuts come before,
  // in the shell):
  AutostartEntry autostart_;
  DesktopState state_;
  MiniTimerController miniTimer_;
  std::vector<std::string> launchUrls_;  // deep links
  // Desktop notifications: to come here.
  UrlOpenerPolicy opener_;
  Updater updater_;
  CommandTable commands_;
  // One change of the registered global shortcuts at a time (apply, release). Taken before, and
  // never while holding, a lock of `state_`; the shortcut handler does not take it. A holder may
  // wait for the UI thread (the shell's window-system work), so on the UI thread it is only
  // tried, never waited for.
  std::mutex shortcutChange_;
};

}  // namespace veltumo
