/*
 * Keeps one window position as JSON in the data folder. Loading treats each failure as "no
 * position", and saving reports nothing, so callers need no error handling.
 */
#include "core/mini_timer_position_file.h"

#include "core/app_identity.h"
#include "core/file_io.h"

namespace veltumo {

std::optional<StoredWindowPosition> loadMiniTimerPosition(
    const std::optional<std::filesystem::path>& dataFolder) {
  if (!dataFolder) {
    return std::nullopt;
  }
  const auto text = readWholeFile(*dataFolder / kMiniTimerPositionFileName);
  if (!text) {
    return std::nullopt;
  }
  // With exceptions off, malformed text yields a discarded value instead of a throw, and the
  // record check below is left to refuse it.
  const Json json = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  auto position = readRecord<StoredWindowPosition>(json);
  if (!position) {
    return std::nullopt;
  }
  return *position;
}

void saveMiniTimerPosition(const std::optional<std::filesystem::path>& dataFolder,
                           const StoredWindowPosition& position) {
  if (!dataFolder) {
    return;
  }
  (void)replaceFile(*dataFolder / kMiniTimerPositionFileName, toJson(position).dump());
}

}  // namespace veltumo
