// The GTK application: single instance, start-up of the host's services and the event loop.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace veltumo {

class HostCore;

struct AppOptions {
  // The embedded UI files (see app_scheme.h).
  GResource* uiBundle = nullptr;
  // Test builds: also take logind's sleep signal from the session bus, from any sender, so a test
  // can raise a wake-up without a system bus.
  bool sleepSignalOnSessionBus = false;
  // Test builds: extra commands on top of the host's own.
  std::function<void(HostCore&)> extendCommands;
};

// Runs the application and answers the process's exit code.
int runApplication(int argc, char** argv, const AppOptions& options);

}  // namespace veltumo
