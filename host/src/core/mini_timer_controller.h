// The mini timer window: when it is shown (the mode, the user's own show and hide, the session
// they dismissed), creating and placing it, and remembering where the user put it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/desktop_records.h"
#include "core/guarded.h"
#include "core/mini_timer_state.h"
#include "core/result.h"
#include "shell/shell.h"

namespace veltumo {

inline constexpr const char* kAuthenticatedMiniTimerUnavailable =
    "authenticated mini timer state unavailable";

// Whether the window is to be shown for a signed-in or signed-out snapshot, by mode.
bool miniTimerShown(const MiniTimerSync& sync, bool requested, bool dismissed);

// The window "mini-timer": frameless, fixed size, out of the taskbar.
WindowSettings miniTimerWindowSettings(bool alwaysOnTop);

class MiniTimerController {
 public:
  MiniTimerController(Shell& shell,
                      Guarded<MiniTimerState>& state,
                      std::optional<std::filesystem::path> dataFolder,
                      std::function<void()> refreshTray);

  // Makes the window match the stored state.
  Status apply();
  // Stores the main window's latest record, then applies it.
  Status sync(const MiniTimerSync& sync);
  // The stored snapshot; empty when none is stored or the state is unusable.
  std::optional<MiniTimerSnapshot> snapshot();
  // The user asked to see it: needs a signed-in snapshot.
  Status show();
  // A manual hide dismisses the current timer session.
  Status hide(bool manual);
  // Forgets everything of the user `ownerId` (signing out).
  Status clearOwner(const std::string& ownerId);
  // Remembers the window's position and writes it to its file.
  void persistPosition();

 private:
  void place();

  Shell& shell_;
  Guarded<MiniTimerState>& state_;
  std::optional<std::filesystem::path> dataFolder_;
  std::function<void()> refreshTray_;
};

}  // namespace veltumo
