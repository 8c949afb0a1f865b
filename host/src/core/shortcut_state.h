// The global shortcuts as last registered with the platform.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/desktop_records.h"

namespace veltumo {

struct ShortcutState {
  DesktopShortcutBindings appliedBindings;
  std::optional<std::string> error;
  // Hotkey identifier (modifiers and key as the platform parses them) to action id.
  std::map<std::string, std::string> hotkeys;
};

}  // namespace veltumo
