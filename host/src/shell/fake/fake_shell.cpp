/*
 * Stands in for the desktop shell by keeping its state in plain members that a test can set and
 * read. An operation that can fail first looks up its name among the switched-on failures and
 * changes state only when it succeeds. Operations on an existing window share windowOperation,
 * which records the call, checks for failure and finds the window. Window, browser, exit and
 * relaunch calls go into one ordered list; hotkeys, events and notifications have lists of their
 * own, while tray and taskbar calls leave only their resulting state.
 */
#include "shell/fake/fake_shell.h"

namespace veltumo {

FakeShell::FakeShell() = default;

void FakeShell::addWindow(const std::string& label) {
  addWindow(label, Window());
}

void FakeShell::addWindow(const std::string& label, Window window) {
  // Replaces a window that already has this label, and records no call.
  windows[label] = window;
}

void FakeShell::failOperation(const std::string& operation) {
  // Nothing takes a name out again, so the operation fails from here on. Names are not checked: a
  // misspelt one has no effect.
  failing_.insert(operation);
}

Status FakeShell::windowOperation(const std::string& operation, const std::string& label) {
  // Recorded before the outcome is known, so failed attempts appear in the list too.
  calls.push_back(operation + " " + label);
  // Comes before the look-up, so a switched-on failure is reported even for an unknown label.
  if (failing_.count(operation) != 0) {
    return Err(operation + " failed");
  }
  auto found = windows.find(label);
  if (found == windows.end()) {
    return Err("no window " + label);
  }
  Window& window = found->second;
  // "ontop" and "move" match no branch: for them this method only records and checks, and the
  // caller stores the new value. Each branch touches just its own flags, so showing a window
  // leaves it minimized, and focusing one does not take the focus from another.
  if (operation == "unminimize") {
    window.minimized = false;
  } else if (operation == "show") {
    window.visible = true;
  } else if (operation == "focus") {
    window.focused = true;
  } else if (operation == "hide") {
    window.visible = false;
    window.focused = false;
  }
  return Ok();
}

bool FakeShell::windowExists(const std::string& label) {
  return windows.count(label) != 0;
}

Status FakeShell::unminimizeWindow(const std::string& label) {
  return windowOperation("unminimize", label);
}

Status FakeShell::showWindow(const std::string& label) {
  return windowOperation("show", label);
}

Status FakeShell::focusWindow(const std::string& label) {
  return windowOperation("focus", label);
}

Status FakeShell::hideWindow(const std::string& label) {
  return windowOperation("hide", label);
}

std::optional<StoredWindowPosition> FakeShell::windowOuterPosition(const std::string& label) {
  auto found = windows.find(label);
  // Empty both for an unknown window and for one without a position.
  return found == windows.end() ? std::nullopt : found->second.position;
}

// Does not use windowOperation, which needs the label to exist, while here it must be free.
Status FakeShell::createWindow(const WindowSettings& settings) {
  calls.push_back("create " + settings.label);
  if (failing_.count("create") != 0) {
    return Err("create failed");
  }
  if (windows.count(settings.label) != 0) {
    return Err("a window labelled " + settings.label + " already exists");
  }
  // Starts hidden and without a position whatever the settings ask; the full settings can be read
  // from createdWindows.
  Window window;
  window.alwaysOnTop = settings.alwaysOnTop;
  createdWindows[settings.label] = settings;
  windows[settings.label] = window;
  return Ok();
}

Status FakeShell::setAlwaysOnTop(const std::string& label, bool onTop) {
  Status done = windowOperation("ontop", label);
  if (done) {
    // Success means the label was found, so the index operator cannot add a window by accident.
    windows[label].alwaysOnTop = onTop;
  }
  return done;
}

Status FakeShell::moveWindow(const std::string& label, const StoredWindowPosition& position) {
  Status done = windowOperation("move", label);
  if (done) {
    windows[label].position = position;
  }
  return done;
}

bool FakeShell::windowVisible(const std::string& label) {
  auto found = windows.find(label);
  return found != windows.end() && found->second.visible;
}

std::vector<MonitorArea> FakeShell::monitors() {
  return monitorList;
}

std::optional<MonitorArea> FakeShell::primaryMonitor() {
  return primary;
}

Status FakeShell::createTray(const std::vector<TrayMenuItem>& menu, const std::string& tooltip) {
  if (failing_.count("tray") != 0) {
    return Err("tray failed");
  }
  // A second call replaces the tray and makes it visible again. The three setters below fail until
  // a tray has been created.
  tray = Tray{menu, tooltip, true};
  return Ok();
}

bool FakeShell::trayExists() {
  return tray.has_value();
}

Status FakeShell::setTrayMenu(const std::vector<TrayMenuItem>& menu) {
  if (failing_.count("tray") != 0 || !tray) {
    return Err("tray failed");
  }
  tray->menu = menu;
  return Ok();
}

Status FakeShell::setTrayTooltip(const std::string& tooltip) {
  if (failing_.count("tray") != 0 || !tray) {
    return Err("tray failed");
  }
  tray->tooltip = tooltip;
  return Ok();
}

Status FakeShell::setTrayVisible(bool visible) {
  if (failing_.count("tray") != 0 || !tray) {
    return Err("tray failed");
  }
  tray->visible = visible;
  return Ok();
}

Status FakeShell::setTaskbarProgress(const TaskbarProgress& progress) {
  if (failing_.count("taskbar") != 0) {
    return Err("taskbar failed");
  }
  taskbar = progress;
  return Ok();
}

void FakeShell::showClickableNotification(const std::string& title, const std::string& body) {
  notifications.emplace_back(title, body);
}

bool FakeShell::notificationPermissionGranted() {
  ++notificationPermissionChecks;
  return notificationsPermitted;
}

Status FakeShell::unregisterAllHotkeys() {
  hotkeyCalls.push_back("unregister");
  // A failure leaves the registered hotkeys as they were.
  if (failing_.count("unregister") != 0) {
    return Err("unregister failed");
  }
  registeredHotkeys.clear();
  return Ok();
}

Status FakeShell::registerHotkeys(const std::vector<Hotkey>& hotkeys) {
  std::string ids;
  for (const auto& hotkey : hotkeys) {
    ids += (ids.empty() ? "" : " ") + hotkey.id();
  }
  // Ids are joined by single spaces, as in "register ctrl+a ctrl+b"; an empty list leaves
  // "register " with its trailing space.
  hotkeyCalls.push_back("register " + ids);
  if (failing_.count("register") != 0) {
    return Err("register failed");
  }
  // All ids are checked before the first is stored, so one taken hotkey means that none of the
  // list is registered.
  for (const auto& hotkey : hotkeys) {
    if (takenHotkeys.count(hotkey.id()) != 0) {
      return Err(hotkey.text + " is held by another program");
    }
  }
  for (const auto& hotkey : hotkeys) {
    // Adds to what is already there; without unregisterAllHotkeys first, repeated calls pile up
    // duplicates.
    registeredHotkeys.push_back(hotkey.id());
  }
  return Ok();
}

void FakeShell::emit(const std::string& event, const Json& payload) {
  emitted.push_back({event, payload});
}

Status FakeShell::openInBrowser(const std::string& url) {
  calls.push_back("open " + url);
  if (failing_.count("open") != 0) {
    return Err("no browser");
  }
  // Holds only the addresses that were opened, while the call list above also holds failed
  // attempts.
  openedUrls.push_back(url);
  return Ok();
}

void FakeShell::runInBackground(std::function<void()> work) {
  work();
}

void FakeShell::exitApplication(int code) {
  // Only notes the request: the test program runs on, and a later call overwrites the code.
  calls.push_back("exit " + std::to_string(code));
  exitCode = code;
}

void FakeShell::relaunchApplication(const std::string& executable) {
  calls.push_back("relaunch " + executable);
  relaunchedWith = executable;
}

}  // namespace veltumo
