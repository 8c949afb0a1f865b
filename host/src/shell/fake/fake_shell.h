// A Shell for tests: windows are flags, every call is recorded, failures can be switched on.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace veltumo {

class FakeShell : public Shell {
 public:
  struct Window {
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    std::optional<StoredWindowPosition> position;
    bool alwaysOnTop = false;
  };
  struct Emitted {
    std::string event;
    Json payload;
  };

  FakeShell();

  // Test set-up.
  void addWindow(const std::string& label);
  void addWindow(const std::string& label, Window window);
  void failOperation(const std::string& operation);  // "unminimize", "show", "focus", "hide",
                                                     // "open", "create", "ontop", "move",
                                                     // "unregister", "register", "tray" (every tray
                                                     // operation), "taskbar"

  // What happened.
  std::map<std::string, Window> windows;
  std::vector<std::string> calls;  // e.g. "show main"
  std::vector<Emitted> emitted;
  std::vector<std::string> openedUrls;
  std::optional<int> exitCode;
  std::optional<std::string> relaunchedWith;             // through relaunchApplication
  std::map<std::string, WindowSettings> createdWindows;  // through createWindow
  std::vector<std::string> hotkeyCalls;        // "unregister", "register ctrl+alt+space ..."
  std::vector<std::string> registeredHotkeys;  // ids, in registration order
  std::set<std::string> takenHotkeys;          // ids another program holds
  struct Tray {
    std::vector<TrayMenuItem> menu;
    std::string tooltip;
    bool visible = true;
  };
  std::optional<Tray> tray;
  std::optional<TaskbarProgress> taskbar;                          // last one set
  std::vector<std::pair<std::string, std::string>> notifications;  // title, body
  bool notificationsPermitted = true;  // the answer of notificationPermissionGranted
  int notificationPermissionChecks = 0;
  std::vector<MonitorArea> monitorList;
  std::optional<MonitorArea> primary;

  bool windowExists(const std::string& label) override;
  Status unminimizeWindow(const std::string& label) override;
  Status showWindow(const std::string& label) override;
  Status focusWindow(const std::string& label) override;
  Status hideWindow(const std::string& label) override;
  std::optional<StoredWindowPosition> windowOuterPosition(const std::string& label) override;
  Status createWindow(const WindowSettings& settings) override;
  Status setAlwaysOnTop(const std::string& label, bool onTop) override;
  Status moveWindow(const std::string& label, const StoredWindowPosition& position) override;
  bool windowVisible(const std::string& label) override;
  std::vector<MonitorArea> monitors() override;
  std::optional<MonitorArea> primaryMonitor() override;
  Status createTray(const std::vector<TrayMenuItem>& menu, const std::string& tooltip) override;
  bool trayExists() override;
  Status setTrayMenu(const std::vector<TrayMenuItem>& menu) override;
  Status setTrayTooltip(const std::string& tooltip) override;
  Status setTrayVisible(bool visible) override;
  Status setTaskbarProgress(const TaskbarProgress& progress) override;
  void showClickableNotification(const std::string& title, const std::string& body) override;
  bool notificationPermissionGranted() override;
  Status unregisterAllHotkeys() override;
  Status registerHotkeys(const std::vector<Hotkey>& hotkeys) override;
  void emit(const std::string& event, const Json& payload) override;
  Status openInBrowser(const std::string& url) override;
  // Runs the work at once, so that tests see its effects in order.
  void runInBackground(std::function<void()> work) override;
  void exitApplication(int code) override;
  void relaunchApplication(const std::string& executable) override;

 private:
  Status windowOperation(const std::string& operation, const std::string& label);
  std::set<std::string> failing_;
};

}  // namespace veltumo
