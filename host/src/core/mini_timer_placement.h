// Where a newly created mini timer window goes: the remembered spot if a corner strip of it is on
// a monitor, else the top-right corner of the primary (or first) monitor.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/desktop_records.h"

namespace veltumo {

// A monitor's area in physical pixels and its scale factor.
struct MonitorArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  double scale = 1;
};

// The window's logical width and the margin kept from the monitor's top and right edges.
inline constexpr double kMiniTimerWidth = 360;
inline constexpr double kMiniTimerMargin = 24;

// True when at least a corner strip (80 × 40 physical pixels) of a window at `position` lies on
// `monitor`.
bool acceptsPosition(const MonitorArea& monitor, const StoredWindowPosition& position);

// Empty: leave the window where the platform put it (no monitor is known).
std::optional<StoredWindowPosition> placeMiniTimer(
    const std::optional<StoredWindowPosition>& candidate,
    const std::vector<MonitorArea>& monitors,
    const std::optional<MonitorArea>& primary);

}  // namespace veltumo
