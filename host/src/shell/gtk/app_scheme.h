// Serves the embedded UI on veltumo-app://localhost/ to the web views.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace veltumo {

// Prefix of the UI files inside the embedded resource bundle.
inline constexpr const char* kUiResourcePrefix = "/com/veltumo/app/ui";

// Registers the scheme on `context`, served from `bundle` (which must outlive the context). The
// scheme is secure (so the page has crypto.subtle and other secure-context features) and
// CORS-enabled, and deliberately not "local", which would break same-scheme fetch.
void registerAppScheme(WebKitWebContext* context, GResource* bundle);

}  // namespace veltumo
