/*
 * Lets automation start only when both the command-line argument and an environment variable ask
 * for it, and prepares the session once WebKit opens one.
 */
#include "shell/gtk/automation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app_identity.h"

namespace veltumo {

bool takeAutomationRequest(std::vector<std::string>& arguments) {
  const auto found = std::find(arguments.begin(), arguments.end(), kAutomationArgument);
  if (found == arguments.end()) {
    return false;
  }
  // Removed before the variable is checked, so a refused request does not stay among the arguments
  // either.
  arguments.erase(found);
  const char* allowed = std::getenv("VELTUMO_ALLOW_AUTOMATION");
  // Only the exact text "1" counts; "true" or an empty value is refused.
  if (allowed == nullptr || std::strcmp(allowed, "1") != 0) {
    std::fprintf(stderr, "veltumo: %s is ignored without VELTUMO_ALLOW_AUTOMATION=1\n",
                 kAutomationArgument);
    return false;
  }
  return true;
}

void prepareAutomationSession(WebKitAutomationSession* session, AutomationViewFn createView,
                              gpointer owner) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The cast drops type checking, so createView must match the signal's signature. owner is passed
  // on as a bare pointer and must outlive the connection.
  g_signal_connect(session, "create-web-view", G_CALLBACK(createView), owner);
  std::fprintf(stderr, "veltumo: an automation session started\n");
}

}  // namespace veltumo
