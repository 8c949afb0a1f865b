/*
 * Tests a remembered position against each known monitor and, when none accepts it, works out a
 * top-right spot from the target monitor's physical area and scale.
 */
#include "core/mini_timer_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltumo {

namespace {

// Truncates toward zero into the 32-bit range; not-a-number counts as 0.
std::int64_t toPixels(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  // Clamping comes before the cast because converting an out-of-range double to an integer is
  // undefined; infinity ends up at the limit.
  const double low = std::numeric_limits<std::int32_t>::min();
  const double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(std::trunc(std::clamp(value, low, high)));
}

std::int32_t clampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool acceptsPosition(const MonitorArea& m, const StoredWindowPosition& p) {
  // 64-bit sums: positions near the ends of the 32-bit range must not wrap.
  const std::int64_t x = p.x;
  const std::int64_t y = p.y;
  // On a 1920-pixel-wide monitor at x = 0, x is accepted from -80 to 1919.
  return x + 80 >= m.x && x < std::int64_t{m.x} + m.width && y + 40 >= m.y &&
         y < std::int64_t{m.y} + m.height;
}

std::optional<StoredWindowPosition> placeMiniTimer(
    const std::optional<StoredWindowPosition>& candidate,
    const std::vector<MonitorArea>& monitors,
    const std::optional<MonitorArea>& primary) {
  if (candidate) {
    for (const auto& monitor : monitors) {
      if (acceptsPosition(monitor, *candidate)) {
        return candidate;
      }
    }
  }
  std::optional<MonitorArea> target = primary;
  if (!target && !monitors.empty()) {
    target = monitors.front();
  }
  if (!target) {
    return std::nullopt;
  }
  const std::int64_t margin = toPixels(kMiniTimerMargin * target->scale);
  const std::int64_t width = toPixels(kMiniTimerWidth * target->scale);
  // At scale 1.5 on a 1920-wide monitor at 0,0: margin 36, width 540, so x = 1920 - 540 - 36 =
  // 1344 and y = 36. On a monitor too narrow for that, max() keeps the window's left edge at the
  // monitor's.
  const std::int64_t x =
      std::max<std::int64_t>(std::int64_t{target->x} + target->width - width - margin, target->x);
  const std::int64_t y = std::max<std::int64_t>(std::int64_t{target->y} + margin, target->y);
  return StoredWindowPosition{clampToInt32(x), clampToInt32(y)};
}

}  // namespace veltumo
