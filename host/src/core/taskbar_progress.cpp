/*
 * Turns a progress update into a checked style and percent, or an error for an unknown state.
 */
#include "core/taskbar_progress.h"

#include <algorithm>

namespace veltumo {

Result<TaskbarProgress> taskbarProgressOf(const TaskbarProgressUpdate& update) {
  if (update.state == "none") {
    return TaskbarProgress{};
  }
  TaskbarProgress progress;
  if (update.state == "normal") {
    progress.style = TaskbarStyle::kNormal;
  } else if (update.state == "paused") {
    progress.style = TaskbarStyle::kPaused;
  } else {
    return Err(kUnsupportedTaskbarState);
  }
  // The cap comes before the narrowing: 300 becomes 100, where a direct cast to eight bits would
  // give 44.
  progress.percent =
      static_cast<std::uint8_t>(std::min<std::uint64_t>(update.progress.value_or(0), 100));
  return progress;
}

}  // namespace veltumo
