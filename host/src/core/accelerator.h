// Accelerator texts such as "Ctrl+Alt+Space": their parse into a hotkey (a set of modifiers and
// one key) and the check of the three global shortcut bindings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/desktop_records.h"
#include "core/result.h"

namespace veltumo {

enum HotkeyModifier : std::uint8_t {
  kModifierCtrl = 1,
  kModifierAlt = 2,
  kModifierShift = 4,
  kModifierSuper = 8,
};

struct Hotkey {
  std::uint8_t modifiers = 0;
  // The key's standard name as X keysyms spell it: "a", "7", "F5", "space", "Up", "Return".
  std::string key;
  // The accelerator as the user gave it, for messages.
  std::string text;

  // Depends only on the modifiers and the key: "ctrl+alt+space".
  std::string id() const;
};

// Modifiers "Ctrl" (or "Control"), "Alt", "Shift", "Super" (or "Meta"), "CommandOrControl" (or
// "CmdOrCtrl", Ctrl here) in any letter case and order; exactly one key.
Result<Hotkey> parseAccelerator(const std::string& text);

struct ShortcutBinding {
  Hotkey hotkey;
  std::string action;  // "toggle-timer", "open-veltumo", "toggle-mini-timer"
};

// Checks the bindings in the order toggleTimer, openVeltumo, toggleMiniTimer; the first failure
// is the answer.
Result<std::vector<ShortcutBinding>> parseShortcutBindings(const DesktopShortcutBindings& bindings);

}  // namespace veltumo
