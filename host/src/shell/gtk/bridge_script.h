// The script every app page gets before its own scripts run: window.__VELTUMO__.
#pragma once

#include <string>

#include "core/json.h"

namespace veltumo {

// The name of the page-to-host message channel (window.webkit.messageHandlers.<name>).
inline constexpr const char* kBridgeChannel = "veltumo";

// The one command the shell answers itself: move the calling window with the pointer (frameless
// windows have no title bar to drag).
inline constexpr const char* kStartWindowDragCommand = "start_window_drag";

// `key` is the secret every bridge message carries (see GtkShell).
std::string bridgeScript(const std::string& windowLabel,
                         const Json& config,
                         const std::string& key);

// The script that hands one event to the page's listeners.
std::string eventDeliveryScript(const std::string& event, const Json& payload);

// The text the host answers a bridge message with: {"value": …} or {"error": "…"}.
std::string bridgeAnswer(const Json* value, const std::string* error);

}  // namespace veltumo
