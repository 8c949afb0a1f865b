/*
 * Decides whether the mini timer window should be up and drives the shell to match. sync() and
 * show() change the guarded state under its lock and then call apply(), which settles the decision
 * under the lock and does nearly all window work afterwards from a copy. hide() and clearOwner()
 * skip that decision: they update the state and hide the window directly. place() later reads back
 * the position that persistPosition() stored.
 */
#include "core/mini_timer_controller.h"

#include <utility>

#include "core/app_identity.h"
#include "core/desktop_state.h"
#include "core/events.h"
#include "core/mini_timer_position_file.h"

namespace veltumo {

// A request beats a dismissal in both automatic modes, and a mode other than the two named here
// shows the window on request alone. In "focus" with an active session, dismissed and not
// requested, false || (true && false) keeps it hidden.
bool miniTimerShown(const MiniTimerSync& sync, bool requested, bool dismissed) {
  if (!sync.snapshot.authenticated) {
    return false;
  }
  if (sync.mode == "always") {
    return requested || !dismissed;
  }
  if (sync.mode == "focus") {
    return requested || (sync.snapshot.active && !dismissed);
  }
  return requested;
}

WindowSettings miniTimerWindowSettings(bool alwaysOnTop) {
  WindowSettings settings;
  settings.label = kMiniTimerWindow;
  settings.title = "Veltumo Mini Timer";
  settings.page = "index.html#mini-timer";
  // The same logical width as kMiniTimerWidth, from which the placement works out the window's
  // right edge; change the two together.
  settings.width = 360;
  settings.height = 110;
  settings.minWidth = 320;
  settings.minHeight = 100;
  settings.maxWidth = 420;
  settings.maxHeight = 130;
  settings.resizable = false;
  settings.decorated = false;
  settings.alwaysOnTop = alwaysOnTop;
  settings.skipTaskbar = true;
  return settings;
}

MiniTimerController::MiniTimerController(Shell& shell,
                                         Guarded<MiniTimerState>& state,
                                         std::optional<std::filesystem::path> dataFolder,
                                         std::function<void()> refreshTray)
    : shell_(shell),
      state_(state),
      dataFolder_(std::move(dataFolder)),
      refreshTray_(std::move(refreshTray)) {}

Status MiniTimerController::apply() {
  struct Decision {
    bool stored = false;
    bool show = false;
    MiniTimerSync sync;
  };
  const auto decided = state_.with([&](MiniTimerState& mini) {
    Decision decision;
    if (!mini.sync) {
      mini.visible = false;
      // The one window operation done under the lock: nothing is stored to show.
      if (shell_.windowExists(kMiniTimerWindow)) {
        (void)shell_.hideWindow(kMiniTimerWindow);
      }
      return decision;
    }
    decision.stored = true;
    bool dismissed = false;
    // A dismissal lasts only while the synced session key stays the same. Dismiss "a", sync "b",
    // and the key is dropped, so a later return to "a" no longer counts as dismissed.
    if (mini.dismissedSessionKey && *mini.dismissedSessionKey == mini.sync->snapshot.sessionKey) {
      dismissed = true;
    } else {
      mini.dismissedSessionKey.reset();
    }
    decision.show = miniTimerShown(*mini.sync, mini.requested, dismissed);
    mini.visible = decision.show;
    decision.sync = *mini.sync;
    return decision;
  });
  if (!decided) {
    return Err(kMiniTimerStateUnavailable);
  }
  if (!decided->stored) {
    return Ok();
  }
  const MiniTimerSync& sync = decided->sync;
  const Json snapshot = toJson(sync.snapshot);
  const bool exists = shell_.windowExists(kMiniTimerWindow);
  if (decided->show) {
    if (exists) {
      if (auto onTop = shell_.setAlwaysOnTop(kMiniTimerWindow, sync.alwaysOnTop); !onTop) {
        return onTop;
      }
    } else {
      // A new window gets its on-top flag from the settings and is placed once; an existing one is
      // only given the flag, so it stays where the user moved it.
      if (auto created = shell_.createWindow(miniTimerWindowSettings(sync.alwaysOnTop)); !created) {
        return created;
      }
      place();
    }
    shell_.emit(kMiniTimerStateEvent, snapshot);
    if (auto shown = shell_.showWindow(kMiniTimerWindow); !shown) {
      return shown;
    }
  } else if (exists) {
    shell_.emit(kMiniTimerStateEvent, snapshot);
    (void)shell_.hideWindow(kMiniTimerWindow);
  }
  refreshTray_();
  return Ok();
}

void MiniTimerController::place() {
  // Two layers of optional: the outer is empty when the state is unusable, the inner when no
  // position is remembered. Either way the file is tried next.
  auto candidate = state_.with([](MiniTimerState& mini) { return mini.rememberedPosition; });
  std::optional<StoredWindowPosition> remembered = candidate ? *candidate : std::nullopt;
  if (!remembered) {
    remembered = loadMiniTimerPosition(dataFolder_);
  }
  const auto position = placeMiniTimer(remembered, shell_.monitors(), shell_.primaryMonitor());
  if (position) {
    (void)shell_.moveWindow(kMiniTimerWindow, *position);
  }
}

Status MiniTimerController::sync(const MiniTimerSync& sync) {
  const bool stored = state_.with([&](MiniTimerState& mini) {
    if (!sync.snapshot.authenticated) {
      mini.requested = false;
      mini.dismissedSessionKey.reset();
    }
    mini.sync = sync;
  });
  if (!stored) {
    return Err(kMiniTimerStateUnavailable);
  }
  return apply();
}

std::optional<MiniTimerSnapshot> MiniTimerController::snapshot() {
  auto stored = state_.with([](MiniTimerState& mini) {
    return mini.sync ? std::optional<MiniTimerSnapshot>(mini.sync->snapshot) : std::nullopt;
  });
  return stored ? *stored : std::nullopt;
}

Status MiniTimerController::show() {
  const auto allowed = state_.with([](MiniTimerState& mini) {
    if (!mini.sync || !mini.sync->snapshot.authenticated) {
      return false;
    }
    mini.requested = true;
    // The request alone would show the window now, but a dismissal left here would count again as
    // soon as the request ends.
    mini.dismissedSessionKey.reset();
    return true;
  });
  if (!allowed) {
    return Err(kMiniTimerStateUnavailable);
  }
  if (!*allowed) {
    return Err(kAuthenticatedMiniTimerUnavailable);
  }
  if (auto applied = apply(); !applied) {
    return applied;
  }
  (void)shell_.focusWindow(kMiniTimerWindow);
  return Ok();
}

// The position is taken before this call hides the window. With `manual` false no new dismissal is
// recorded, so in "always" mode the next apply() can bring the window back.
Status MiniTimerController::hide(bool manual) {
  persistPosition();
  const bool updated = state_.with([&](MiniTimerState& mini) {
    mini.requested = false;
    if (manual) {
      mini.dismissedSessionKey =
          mini.sync ? std::optional<std::string>(mini.sync->snapshot.sessionKey) : std::nullopt;
    }
    mini.visible = false;
  });
  if (!updated) {
    return Err(kMiniTimerStateUnavailable);
  }
  if (shell_.windowExists(kMiniTimerWindow)) {
    if (auto hidden = shell_.hideWindow(kMiniTimerWindow); !hidden) {
      return hidden;
    }
  }
  refreshTray_();
  return Ok();
}

Status MiniTimerController::clearOwner(const std::string& ownerId) {
  // A different owner's record is left alone and the call still succeeds, so a late sign-out does
  // not clear the next user's timer.
  const auto cleared = state_.with([&](MiniTimerState& mini) {
    if (!mini.sync || mini.sync->snapshot.ownerId != ownerId) {
      return false;
    }
    mini.sync.reset();
    mini.requested = false;
    mini.dismissedSessionKey.reset();
    mini.visible = false;
    return true;
  });
  if (!cleared) {
    return Err(kMiniTimerStateUnavailable);
  }
  if (*cleared) {
    if (shell_.windowExists(kMiniTimerWindow)) {
      (void)shell_.hideWindow(kMiniTimerWindow);
    }
    refreshTray_();
  }
  return Ok();
}

void MiniTimerController::persistPosition() {
  if (!shell_.windowExists(kMiniTimerWindow)) {
    return;
  }
  const auto position = shell_.windowOuterPosition(kMiniTimerWindow);
  if (!position) {
    return;
  }
  // Memory is updated before the file, and place() looks there first, so a failed write matters
  // only after a restart.
  state_.with([&](MiniTimerState& mini) { mini.rememberedPosition = position; });
  saveMiniTimerPosition(dataFolder_, *position);
}

}  // namespace veltumo
