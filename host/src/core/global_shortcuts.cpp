/*
 * Swaps one set of registered hotkeys for another and records the outcome in the shared state. The
 * state's locks are not held during shell calls, which may wait for the desktop, so HostCore runs
 * this under its own shortcutChange_ mutex to keep two swaps from interleaving.
 */
#include "core/global_shortcuts.h"

#include <string>
#include <vector>

#include "core/accelerator.h"
#include "core/preferences_file.h"

namespace veltumo {

namespace {
std::vector<Hotkey> hotkeysOf(const std::vector<ShortcutBinding>& bindings) {
  std::vector<Hotkey> out;
  for (const auto& binding : bindings) {
    out.push_back(binding.hotkey);
  }
  return out;
}
}  // namespace

Status applyGlobalShortcuts(Shell& shell,
                            DesktopState& state,
                            const std::optional<std::filesystem::path>& dataFolder,
                            const DesktopShortcutBindings& bindings,
                            bool save) {
  // Parsed before anything is released, so a binding that cannot be read leaves the current
  // hotkeys working.
  auto parsed = parseShortcutBindings(bindings);
  if (!parsed) {
    return Err(parsed.error());
  }
  const auto applied =
      state.shortcuts.with([](ShortcutState& shortcuts) { return shortcuts.appliedBindings; });
  if (!applied) {
    return Err(kShortcutStateUnavailable);
  }
  auto previous = parseShortcutBindings(*applied);
  // If the applied bindings do not parse, the fallback set is empty and a rollback registers
  // nothing.
  const std::vector<Hotkey> previousHotkeys =
      previous ? hotkeysOf(*previous) : std::vector<Hotkey>{};

  if (auto released = shell.unregisterAllHotkeys(); !released) {
    return released;
  }
  auto registered = shell.registerHotkeys(hotkeysOf(*parsed));
  if (!registered) {
    std::string message = registered.error();
    (void)shell.unregisterAllHotkeys();
    if (auto restored = shell.registerHotkeys(previousHotkeys); !restored) {
      message += kPreviousShortcutsLost + restored.error();
    }
    // Kept for the settings to show, since the start-up call drops the returned status.
    state.shortcuts.with([&](ShortcutState& shortcuts) { shortcuts.error = message; });
    return Err(message);
  }

  // Recorded only after registration succeeded. HostCore::onHotkey looks up the action in this map
  // by hotkey id.
  const bool stored = state.shortcuts.with([&](ShortcutState& shortcuts) {
    shortcuts.appliedBindings = bindings;
    shortcuts.hotkeys.clear();
    for (const auto& binding : *parsed) {
      shortcuts.hotkeys[binding.hotkey.id()] = binding.action;
    }
    shortcuts.error.reset();
  });
  if (!stored) {
    return Err(kShortcutStateUnavailable);
  }
  if (save) {
    // Two layers of result: an empty optional means the lock is unusable, while the Status inside
    // tells whether the file was written. A failed write does not undo the registration.
    const auto saved = state.preferences.with([&](DesktopNativePreferences& preferences) {
      preferences.shortcuts = bindings;
      return savePreferencesFile(dataFolder, preferences);
    });
    if (!saved) {
      return Err(kPreferencesUnavailable);
    }
    if (!*saved) {
      return Err(saved->error());
    }
  }
  return Ok();
}

}  // namespace veltumo
