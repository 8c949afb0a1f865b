// The main window's taskbar progress: none, or a percent in the normal or the paused style.
#pragma once

#include <cstdint>
#include <optional>

#include "core/desktop_records.h"
#include "core/result.h"

namespace veltumo {

inline constexpr const char* kUnsupportedTaskbarState = "unsupported taskbar progress state";

enum class TaskbarStyle { kNone, kNormal, kPaused };

struct TaskbarProgress {
  TaskbarStyle style = TaskbarStyle::kNone;
  std::uint8_t percent = 0;  // 0 to 100

  bool operator==(const TaskbarProgress&) const = default;
};

// "none", "normal" or "paused"; a percent above 100 counts as 100, an absent one as 0.
Result<TaskbarProgress> taskbarProgressOf(const TaskbarProgressUpdate& update);

}  // namespace veltumo
