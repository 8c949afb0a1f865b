#include "shell/fake/fake_shell.h"

namespace veltumo {

FakeShell::FakeShell() = default;

void FakeShell::addWindow(const std::string& label) {
  addWindow(label, Window());
}

void FakeShell::addWindow(const std::string& label, Window window) {
  windows[label] = window;
}

void FakeShell::failOperation(const std::string& operation) {
  failing_.insert(operation);
}

Status FakeShell::windowOperation(const std::string& operation, const std::string& label) {
  calls.push_back(operation + " " + label);
  if (failing_.count(operation) != 0) {
    return Err(operation + " failed");
  }
  auto found = windows.find(label);
  if (found == windows.end()) {
    return Err("no window " + label);
  }
  Window& window = found->second;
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
  return found == windows.end() ? std::nullopt : found->second.position;
}

void FakeShell::emit(const std::string& event, const Json& payload) {
  emitted.push_back({event, payload});
}

Status FakeShell::openInBrowser(const std::string& url) {
  calls.push_back("open " + url);
  if (failing_.count("open") != 0) {
    return Err("no browser");
  }
  openedUrls.push_back(url);
  return Ok();
}

void FakeShell::exitApplication(int code) {
  calls.push_back("exit " + std::to_string(code));
  exitCode = code;
}

}  // namespace veltumo
