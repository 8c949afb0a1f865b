#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo {

class PgPool;

// A connection borrowed from the pool; it goes back when this is destroyed. A connection left
// broken or inside a transaction is closed instead of being reused.
class PooledConnection {
 public:
  PooledConnection(PooledConnection&& other) noexcept;
  PooledConnection& operator=(PooledConnection&&) = delete;
  PooledConnection(const PooledConnection&) = delete;
  ~PooledConnection();

  PgConnection& operator*() { return *conn_; }
  PgConnection* operator->() { return &*conn_; }
  PgConnection& get() { return *conn_; }

 private:
  friend class PgPool;
  PooledConnection(PgPool* pool, PgConnection conn);
  PgPool* pool_;
  std::optional<PgConnection> conn_;
};

// A bounded set of connections shared by the request threads. Connections open lazily; an idle
// one whose server went away is dropped when next borrowed, so the pool reconnects by itself once
// the database is back.
class PgPool {
 public:
  PgPool(std::string conninfo, std::size_t maxConnections);
  PgPool(const PgPool&) = delete;
  PgPool& operator=(const PgPool&) = delete;

  // Waits up to `timeout` for a free connection (or room to open one).
  Result<PooledConnection, PgError> acquire(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Runs `select 1` on a pooled connection: whether the database answers now (health checks).
  Result<void, PgError> ping(std::chrono::milliseconds timeout = std::chrono::seconds(2));

  const std::string& conninfo() const { return conninfo_; }

 private:
  friend class PooledConnection;
  void release(std::optional<PgConnection> conn);

  const std::string conninfo_;
  const std::size_t maxConnections_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<PgConnection> idle_;
  std::size_t open_ = 0;  // idle plus borrowed
};

}  // namespace veltumo
