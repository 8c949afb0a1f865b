// The tray menu: its items, their order, enabled flags and labels in the UI's language.
#pragma once

#include <string>
#include <vector>

#include "core/desktop_records.h"

namespace veltumo {

inline constexpr const char* kTrayId = "veltumo-tray";
inline constexpr const char* kTrayUnavailable = "tray unavailable";

struct TrayMenuItem {
  std::string id;  // empty for a separator
  std::string label;
  bool enabled = false;

  bool separator() const { return id.empty(); }
  bool operator==(const TrayMenuItem&) const = default;
};

// "pt" and "es" exactly select Portuguese and Spanish labels; anything else English.
std::vector<TrayMenuItem> buildTrayMenu(const TraySummary& summary,
                                        bool miniTimerVisible,
                                        bool miniTimerCanShow);

}  // namespace veltumo
