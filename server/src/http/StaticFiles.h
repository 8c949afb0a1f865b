#pragma once

#include "http/HttpRouter.h"
#include "http/ServerContext.h"

namespace veltumo {

// The runtime settings the web edition reads at start: backendUrl, anonKey, publicSiteOrigin,
// avatarBaseUrl, soundBaseUrl.
nlohmann::json webClientConfig(const Config& config);

// GET /config.json, and the built web edition from config.webRoot: files by path, and
// index.html for any other non-API path so the client-side router can take it (a missing file
// with an extension stays a 404). Register last: it catches every GET that no other route took.
void registerStaticRoutes(HttpRouter& server, const ServerContext& context);

}  // namespace veltumo
