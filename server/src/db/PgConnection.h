#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Result.h"
#include "db/PgError.h"
#include "db/PgResult.h"

struct pg_conn;

namespace veltumo {

// Query parameters, bound as $1..$n in text format; std::nullopt is SQL NULL.
using PgParams = std::vector<std::optional<std::string>>;

enum class PgResultFormat { Text, Binary };

// One libpq connection. Values reach PostgreSQL only as bound parameters.
class PgConnection {
 public:
  // `conninfo` is a connection string or URI. Unless it says otherwise, connecting gives up
  // after kConnectTimeoutSeconds, so a database host that does not answer cannot hold a thread.
  static Result<PgConnection, PgError> connect(const std::string& conninfo);
  static constexpr int kConnectTimeoutSeconds = 10;

  PgConnection(PgConnection&&) noexcept = default;
  PgConnection& operator=(PgConnection&&) noexcept = default;
  ~PgConnection() = default;

  // One statement through PQexecParams.
  Result<PgResult, PgError> exec(const std::string& sql,
                                 const PgParams& params = {},
                                 PgResultFormat format = PgResultFormat::Text);

  // Several statements at once (simple query protocol). Only for trusted text built into the
  // server (migrations); never for anything that came with a request.
  Result<void, PgError> execScript(const std::string& sql);

  bool isHealthy() const;
  // For a connection that sat idle: reads what the server sent meanwhile without waiting, so a
  // server that went away (restarted, killed) shows here instead of failing the next statement.
  bool stillConnected();
  bool inTransaction() const;  // a transaction block is open or failed
  pg_conn* raw() const { return conn_.get(); }

 private:
  struct Deleter {
    void operator()(pg_conn* conn) const;
  };
  explicit PgConnection(pg_conn* conn);
  std::unique_ptr<pg_conn, Deleter> conn_;
  // Set when the server sent a FATAL message outside any statement: it is closing this
  // connection (terminated backend, shutdown), even if the socket has not closed yet. On the
  // heap, so libpq's callback keeps pointing at it when the connection moves.
  std::unique_ptr<bool> serverClosing_ = std::make_unique<bool>(false);
};

// Bytea values: text-format parameters and results use PostgreSQL's hex form ("\x...").
std::string toByteaHex(std::string_view bytes);

}  // namespace veltumo
