#pragma once

#include "http/HttpRouter.h"

namespace veltumo {

struct ServerContext;

// Serves the PostgREST-style data interface under /rest/v1. The schema catalogue of schema
// public is read from the database when the routes are registered (and again on the next request
// if that first read failed); identifiers in generated SQL come only from that catalogue.
void registerRestRoutes(HttpRouter& server, ServerContext& context);

}  // namespace veltumo
