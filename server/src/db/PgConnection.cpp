#include "db/PgConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <string_view>

namespace veltumo {
namespace {

std::string field(const PGresult* result, int code) {
  const char* value = PQresultErrorField(result, code);
  return value ? value : "";
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

PgError connectionError(PGconn* conn) {
  PgError error;
  error.message = trimmed(conn ? PQerrorMessage(conn) : "out of memory");
  error.connectionBroken = !conn || PQstatus(conn) != CONNECTION_OK;
  return error;
}

// Turns a finished result into a PgError when it failed.
std::optional<PgError> resultError(PGconn* conn, const PGresult* result) {
  if (!result) {
    return connectionError(conn);
  }
  switch (PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
      return std::nullopt;
    default:
      break;
  }
  PgError error;
  error.sqlstate = field(result, PG_DIAG_SQLSTATE);
  error.message = field(result, PG_DIAG_MESSAGE_PRIMARY);
  if (error.message.empty()) {
    error.message = trimmed(PQresultErrorMessage(result));
  }
  error.detail = field(result, PG_DIAG_MESSAGE_DETAIL);
  error.hint = field(result, PG_DIAG_MESSAGE_HINT);
  error.connectionBroken = PQstatus(conn) != CONNECTION_OK;
  return error;
}

}  // namespace

void PgConnection::Deleter::operator()(pg_conn* conn) const {
  PQfinish(conn);
}

PgConnection::PgConnection(pg_conn* conn) : conn_(conn) {}

Result<PgConnection, PgError> PgConnection::connect(const std::string& conninfo) {
  // The expanded connection string comes after the timeout, so its own connect_timeout wins.
  const std::string timeout = std::to_string(kConnectTimeoutSeconds);
  const char* keywords[] = {"connect_timeout", "dbname", nullptr};
  const char* values[] = {timeout.c_str(), conninfo.c_str(), nullptr};
  PGconn* raw = PQconnectdbParams(keywords, values, /*expand_dbname=*/1);
  if (!raw || PQstatus(raw) != CONNECTION_OK) {
    PgError error = connectionError(raw);
    PQfinish(raw);
    return fail(std::move(error));
  }
  PgConnection conn(raw);
  // Server notices ("already exists, skipping") are not errors; keep them off stderr. A FATAL
  // one arrives when the server ends the connection between statements.
  PQsetNoticeReceiver(
      raw,
      [](void* closing, const PGresult* notice) {
        const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
        if (severity != nullptr &&
            (std::string_view(severity) == "FATAL" || std::string_view(severity) == "PANIC")) {
          *static_cast<bool*>(closing) = true;
        }
      },
      conn.serverClosing_.get());
  // Timestamps reach clients as ISO 8601 with a zone; keep the session's output stable.
  if (auto set = conn.execScript("set datestyle = 'ISO, YMD'; set intervalstyle = 'iso_8601'");
      !set) {
    return fail(std::move(set).error());
  }
  return conn;
}

Result<PgResult, PgError> PgConnection::exec(const std::string& sql,
                                             const PgParams& params,
                                             PgResultFormat format) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  values.reserve(params.size());
  lengths.reserve(params.size());
  for (const auto& param : params) {
    values.push_back(param ? param->c_str() : nullptr);
    lengths.push_back(param ? static_cast<int>(param->size()) : 0);
  }
  PGresult* raw = PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(params.size()), nullptr,
                               values.data(), lengths.data(), nullptr,
                               format == PgResultFormat::Binary ? 1 : 0);
  PgResult result(raw);
  if (auto error = resultError(conn_.get(), raw)) {
    return fail(std::move(*error));
  }
  return result;
}

Result<void, PgError> PgConnection::execScript(const std::string& sql) {
  PGresult* raw = PQexec(conn_.get(), sql.c_str());
  PgResult result(raw);
  if (auto error = resultError(conn_.get(), raw)) {
    return fail(std::move(*error));
  }
  return {};
}

bool PgConnection::isHealthy() const {
  return conn_ && !*serverClosing_ && PQstatus(conn_.get()) == CONNECTION_OK;
}

bool PgConnection::stillConnected() {
  if (!isHealthy()) {
    return false;
  }
  // What arrives while idle is a notice, the server's last words (a FATAL notice, which the
  // receiver flags) or the end of the connection, which libpq sees only on a read of its own.
  for (int reads = 0; reads < 8 && PQstatus(conn_.get()) == CONNECTION_OK; ++reads) {
    pollfd idle{PQsocket(conn_.get()), POLLIN, 0};
    if (::poll(&idle, 1, 0) <= 0) {
      break;
    }
    if (PQconsumeInput(conn_.get()) == 0) {
      return false;
    }
    while (PGnotify* note = PQnotifies(conn_.get())) {
      PQfreemem(note);
    }
  }
  return isHealthy();
}

bool PgConnection::inTransaction() const {
  return conn_ && PQtransactionStatus(conn_.get()) != PQTRANS_IDLE;
}

std::string toByteaHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex = "\\x";
  hex.reserve(2 + bytes.size() * 2);
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

}  // namespace veltumo
