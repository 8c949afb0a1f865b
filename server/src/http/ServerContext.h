#pragma once

#include "config/Config.h"
#include "db/PgPool.h"
#include "http/JsonResponse.h"

namespace veltumo {

// What every route module shares: the settings (read-only once the server listens) and the
// database pool.
struct ServerContext {
  Config config;
  PgPool& db;
};

}  // namespace veltumo
