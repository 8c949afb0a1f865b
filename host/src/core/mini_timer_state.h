// What the host knows about the mini timer window: the last sync from the main window, the
// session the user dismissed by hand, and where the window was last seen.
#pragma once

#include <optional>
#include <string>

#include "core/desktop_records.h"

namespace veltumo {

struct MiniTimerState {
  std::optional<MiniTimerSync> sync;
  std::optional<std::string> dismissedSessionKey;
  std::optional<StoredWindowPosition> rememberedPosition;
  bool requested = false;
  bool visible = false;
};

}  // namespace veltumo
