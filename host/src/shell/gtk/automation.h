// Test-only remote control of the main window by WebKit's WebDriver service (WebKitWebDriver).
//
// The driver starts this executable with the arguments its session asks for and tells WebKit, through
// the environment, where to reach it. The host lets it in only when both the "--automation" argument
// and VELTUMO_ALLOW_AUTOMATION=1 are given, so a normal start never accepts a remote controller.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace veltumo {

inline constexpr const char* kAutomationArgument = "--automation";

// Whether this launch asked for automation and the environment allows it; the argument is removed.
bool takeAutomationRequest(std::vector<std::string>& arguments);

// Names the application to a new session and lets `createView(session, owner)` answer the view it
// drives.
using AutomationViewFn = WebKitWebView* (*)(WebKitAutomationSession*, gpointer);
void prepareAutomationSession(WebKitAutomationSession* session, AutomationViewFn createView,
                              gpointer owner);

}  // namespace veltumo
