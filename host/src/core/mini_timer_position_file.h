// "mini-timer-position.json": where the mini timer window was last put, as {"x":…,"y":…}.
#pragma once

#include <filesystem>
#include <optional>

#include "core/desktop_records.h"

namespace veltumo {

// Empty for a missing folder or file, or a file that is not one valid position.
std::optional<StoredWindowPosition> loadMiniTimerPosition(
    const std::optional<std::filesystem::path>& dataFolder);

// Write failures are dropped: a lost position only means the default placement next time.
void saveMiniTimerPosition(const std::optional<std::filesystem::path>& dataFolder,
                           const StoredWindowPosition& position);

}  // namespace veltumo
