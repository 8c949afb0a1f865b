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
  };
  struct Emitted {
    std::string event;
    Json payload;
  };

  FakeShell();

  // Test set-up.
  void addWindow(const std::string& label);
  void addWindow(const std::string& label, Window window);
  void failOperation(
      const std::string& operation);  // "unminimize", "show", "focus", "hide", "open"

  // What happened.
  std::map<std::string, Window> windows;
  std::vector<std::string> calls;  // e.g. "show main"
  std::vector<Emitted> emitted;
  std::vector<std::string> openedUrls;
  std::optional<int> exitCode;

  bool windowExists(const std::string& label) override;
  Status unminimizeWindow(const std::string& label) override;
  Status showWindow(const std::string& label) override;
  Status focusWindow(const std::string& label) override;
  Status hideWindow(const std::string& label) override;
  std::optional<StoredWindowPosition> windowOuterPosition(const std::string& label) override;
  void emit(const std::string& event, const Json& payload) override;
  Status openInBrowser(const std::string& url) override;
  void exitApplication(int code) override;

 private:
  Status windowOperation(const std::string& operation, const std::string& label);
  std::set<std::string> failing_;
};

}  // namespace veltumo
