// The seam between the host core and the platform: what the core asks of the platform (Shell) and
// what the platform reports to the core (ShellListener). Nothing here names a toolkit.
//
// Threading: the core may call a Shell from any thread; a Shell carries window work over to its
// UI thread itself. emit() never blocks its caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/desktop_records.h"
#include "core/json.h"
#include "core/result.h"

namespace veltumo {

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

  // Delivers an event to every window that listens for it.
  virtual void emit(const std::string& event, const Json& payload) = 0;

  // Opens an address in the system browser (the caller has checked it).
  virtual Status openInBrowser(const std::string& url) = 0;

  // Ends the event loop; the process then exits with `code`.
  virtual void exitApplication(int code) = 0;
};

enum class CloseDecision { kClose, kKeepOpen };

class ShellListener {
 public:
  virtual ~ShellListener() = default;

  virtual CommandResult onCommand(const std::string& name, const Json& args) = 0;
  // A second launch handed over its arguments (without the program name) and working folder.
  virtual void onRelaunch(const std::vector<std::string>& arguments,
                          const std::string& workingFolder) = 0;
  virtual CloseDecision onCloseRequested(const std::string& label) = 0;
  virtual void onWindowMoved(const std::string& label, std::int32_t x, std::int32_t y) = 0;
  // The machine woke up (the application resumed).
  virtual void onResumed() = 0;
};

}  // namespace veltumo
