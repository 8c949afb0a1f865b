#pragma once

#include <memory>

#include <httplib.h>

#include "http/Cors.h"
#include "http/ServerContext.h"

namespace veltumo {

// Paths that belong to the API (never answered with the web edition's index.html).
bool isApiPath(const std::string& path);

// Socket settings that must be in place before the server binds: small answers leave at once
// (TCP_NODELAY) instead of waiting for the client's delayed acknowledgement on keep-alive
// connections.
void prepareListener(httplib::Server& server);

// Sets up what every route shares: the worker pool, keep-alive, the body size limit (413 JSON),
// CORS (preflights answered before routing), JSON answers for unknown routes (404), failed
// handlers (500) and every other error without a body, and the request log (method, path
// without query, status; never headers or bodies).
void configureHttpServer(httplib::Server& server,
                         const ServerContext& context,
                         std::shared_ptr<const CorsPolicy> cors);

}  // namespace veltumo
