// Registering the three global shortcuts: check the new set, swap it in with one registration
// request, and fall back to the previous set when the platform refuses the new one.
#pragma once

#include <filesystem>
#include <optional>

#include "core/desktop_records.h"
#include "core/desktop_state.h"
#include "core/result.h"
#include "shell/shell.h"

namespace veltumo {

inline constexpr const char* kPreviousShortcutsLost =
    "; previous shortcuts could not be restored: ";

// With `save` on, the new bindings are stored in the preferences and written to their file.
Status applyGlobalShortcuts(Shell& shell,
                            DesktopState& state,
                            const std::optional<std::filesystem::path>& dataFolder,
                            const DesktopShortcutBindings& bindings,
                            bool save);

}  // namespace veltumo
