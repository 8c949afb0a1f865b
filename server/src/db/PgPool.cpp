/*
 * Lends out a limited number of database connections and takes each one back when its handle is
 * destroyed. acquire waits until a connection is idle or open_ leaves room for another, and wraps
 * what it finds or opens in a PooledConnection. The handle's destructor calls release, which keeps
 * the connection or frees its slot and then wakes one waiter. mutex_ guards idle_ and open_, and
 * the pool must outlive its handles, which hold a plain pointer to it.
 */
#include "db/PgPool.h"

namespace veltumo {

PooledConnection::PooledConnection(PgPool* pool, PgConnection conn)
    : pool_(pool), conn_(std::move(conn)) {}

PooledConnection::PooledConnection(PooledConnection&& other) noexcept
    : pool_(other.pool_), conn_(std::move(other.conn_)) {
  // Clearing the pointer keeps the moved-from handle from calling release too, which would lower
  // open_ twice for one connection.
  other.pool_ = nullptr;
  other.conn_.reset();
}

PooledConnection::~PooledConnection() {
  if (pool_) {
    pool_->release(std::move(conn_));
  }
}

PgPool::PgPool(std::string conninfo, std::size_t maxConnections)
    : conninfo_(std::move(conninfo)), maxConnections_(maxConnections == 0 ? 1 : maxConnections) {}

Result<PooledConnection, PgError> PgPool::acquire(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!available_.wait_for(lock, timeout,
                           [&] { return !idle_.empty() || open_ < maxConnections_; })) {
    return fail(PgError{"", "no database connection available", "", "", false});
  }
  while (!idle_.empty()) {
    PgConnection conn = std::move(idle_.back());
    idle_.pop_back();
    if (conn.stillConnected()) {
      return PooledConnection(this, std::move(conn));
    }
    // The server closed it (a restart, a killed backend): drop it and open a fresh one.
    --open_;
  }
  // Takes the slot before unlocking, so threads connecting at the same time cannot together exceed
  // maxConnections_.
  ++open_;
  lock.unlock();
  // Connect outside the lock so a slow connect never holds up other threads.
  auto conn = PgConnection::connect(conninfo_);
  if (!conn) {
    std::lock_guard relock(mutex_);
    --open_;
    available_.notify_one();
    return fail(std::move(conn).error());
  }
  return PooledConnection(this, std::move(conn).value());
}

Result<void, PgError> PgPool::ping(std::chrono::milliseconds timeout) {
  auto conn = acquire(timeout);
  if (!conn) {
    return fail(std::move(conn).error());
  }
  if (auto answered = conn->get().exec("select 1"); !answered) {
    return fail(std::move(answered).error());
  }
  return {};
}

void PgPool::release(std::optional<PgConnection> conn) {
  std::lock_guard lock(mutex_);
  if (conn && conn->isHealthy() && !conn->inTransaction()) {
    idle_.push_back(std::move(*conn));
  } else {
    --open_;
  }
  available_.notify_one();
}

}  // namespace veltumo
