// The platform-free host: shared state, the command table, start-up, the relaunch, window-event
// and run-event handlers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/desktop_state.h"
#include "core/runtime_config.h"
#include "core/url_policy.h"
#include "shell/shell.h"

namespace veltumo {

struct HostOptions {
  std::optional<std::filesystem::path> dataFolder;
  RuntimeConfig config;
  // The launch's arguments without the program name.
  std::vector<std::string> launchArguments;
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

  // Hides the mini timer; a manual hide dismisses the current timer session.
  Status hideMiniTimer(bool manual);

  // Remembers the mini timer window's position and writes it to its file.
  void persistMiniTimerPosition();

  // Saves the mini timer position, marks the host as quitting and ends the process with code 0.
  void quit();

  CommandResult onCommand(const std::string& name, const Json& args) override;
  void onRelaunch(const std::vector<std::string>& arguments,
                  const std::string& workingFolder) override;
  CloseDecision onCloseRequested(const std::string& label) override;
  void onWindowMoved(const std::string& label, std::int32_t x, std::int32_t y) override;
  void onResumed() override;

 private:
  void registerCommands();

  Shell& shell_;
  HostOptions options_;
  // Services in their set-up order (the single-instance guard, global shortcuts and log-in
  // auto-start come before, in the shell):
  DesktopState state_;
  std::vector<std::string> launchUrls_;  // deep links
  // Desktop notifications: to come here.
  UrlOpenerPolicy opener_;
  // Self-updater: to come here.
  CommandTable commands_;
};

}  // namespace veltumo
