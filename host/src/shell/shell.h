// The seam between the host core and the platform: what the core asks of the platform (Shell) and
// what the platform reports to the core (ShellListener). Nothing here names a toolkit.
//
// Threading: the core may call a Shell from any thread; a Shell carries window work over to its
// UI thread itself. emit() never blocks its caller.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/accelerator.h"
#include "core/command_table.h"
#include "core/desktop_records.h"
#include "core/json.h"
#include "core/mini_timer_placement.h"
#include "core/result.h"
#include "core/taskbar_progress.h"
#include "core/tray_menu.h"

namespace veltumo {

struct WindowSettings {
  std::string label;
  std::string title;
  std::string page;  // below the app's own address, e.g. "index.html#mini-timer"
  int width = 0;     // logical pixels
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;  // 0: no maximum
  int maxHeight = 0;
  bool resizable = true;
  bool decorated = true;
  bool alwaysOnTop = false;
  bool skipTaskbar = false;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Windows are named by their labels ("main", "mini-timer"). Errors carry the platform's text.
  virtual bool windowExists(const std::string& label) = 0;
  virtual Status unminimizeWindow(const std::string& label) = 0;
  virtual Status showWindow(const std::string& label) = 0;
  virtual Status focusWindow(const std::string& label) = 0;
  virtual Status hideWindow(const std::string& label) = 0;
  // Outer top-left corner in physical pixels; empty when unknown.
  virtual std::optional<StoredWindowPosition> windowOuterPosition(const std::string& label) = 0;
  // Creates a window, hidden, with its page loading.
  virtual Status createWindow(const WindowSettings& settings) = 0;
  virtual Status setAlwaysOnTop(const std::string& label, bool onTop) = 0;
  // Moves the outer top-left corner to a position in physical pixels.
  virtual Status moveWindow(const std::string& label, const StoredWindowPosition& position) = 0;
  // Whether the window is shown right now (false when it does not exist).
  virtual bool windowVisible(const std::string& label) = 0;

  // The monitors in physical pixels; the primary one is empty when the platform names none.
  virtual std::vector<MonitorArea> monitors() = 0;
  virtual std::optional<MonitorArea> primaryMonitor() = 0;

  // System-wide hotkeys of this application. Registration is one request: either every hotkey
  // is held afterwards or none of those asked for. Errors carry the platform's text.
  virtual Status unregisterAllHotkeys() = 0;
  virtual Status registerHotkeys(const std::vector<Hotkey>& hotkeys) = 0;

  // The tray icon ("veltumo-tray"). Created once; hiding keeps it, so it can be shown again.
  virtual Status createTray(const std::vector<TrayMenuItem>& menu, const std::string& tooltip) = 0;
  virtual bool trayExists() = 0;
  virtual Status setTrayMenu(const std::vector<TrayMenuItem>& menu) = 0;
  virtual Status setTrayTooltip(const std::string& tooltip) = 0;
  virtual Status setTrayVisible(bool visible) = 0;

  // The main window's taskbar progress (kNone removes it).
  virtual Status setTaskbarProgress(const TaskbarProgress& progress) = 0;

  // Shows a desktop notification and returns at once; a click on it is reported through
  // ShellListener::onNotificationClicked. A notification that cannot be shown is dropped.
  virtual void showClickableNotification(const std::string& title, const std::string& body) = 0;
  // Whether notifications may be shown with a click to answer: a notification server is reachable
  // and offers that. Linux desktops have no permission to grant, so asking again re-checks the
  // server. It waits for the server (a few seconds at most): call it off the UI thread.
  virtual bool notificationPermissionGranted() = 0;

  // Delivers an event to every window that listens for it.
  virtual void emit(const std::string& event, const Json& payload) = 0;

  // Opens an address in the system browser (the caller has checked it).
  virtual Status openInBrowser(const std::string& url) = 0;

  // Runs `work` on a thread of its own; the shell waits for it before the process ends. Window
  // work inside it goes through this interface as from any other thread.
  virtual void runInBackground(std::function<void()> work) = 0;

  // Ends the event loop; the process then exits with `code`.
  virtual void exitApplication(int code) = 0;
  // Ends the event loop; the process then starts `executable` in its place (after an update).
  virtual void relaunchApplication(const std::string& executable) = 0;
};

enum class CloseDecision { kClose, kKeepOpen };

class ShellListener {
 public:
  virtual ~ShellListener() = default;

  virtual CommandResult onCommand(const std::string& name, const Json& args) = 0;
  // Commands that may take long (network): the shell runs them off its UI thread.
  virtual bool commandBlocks(const std::string& /*name*/) const { return false; }
  // A second launch handed over its arguments (without the program name) and working folder.
  virtual void onRelaunch(const std::vector<std::string>& arguments,
                          const std::string& workingFolder) = 0;
  virtual CloseDecision onCloseRequested(const std::string& label) = 0;
  virtual void onWindowMoved(const std::string& label, std::int32_t x, std::int32_t y) = 0;
  // A tray menu item (by its id) was chosen; the tray icon was clicked or double clicked.
  virtual void onTrayMenuItem(const std::string& itemId) = 0;
  virtual void onTrayActivated() = 0;
  // The user clicked a notification of showClickableNotification.
  virtual void onNotificationClicked() = 0;
  // A registered hotkey (by its id) was pressed or released.
  virtual void onHotkey(const std::string& hotkeyId, bool pressed) = 0;
  // The machine woke up (the application resumed).
  virtual void onResumed() = 0;
};

}  // namespace veltumo
