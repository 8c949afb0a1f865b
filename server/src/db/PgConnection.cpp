#include "db/PgConnection.h"

#include <libpq-fe.h>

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
  PGconn* raw = PQconnectdb(conninfo.c_str());
  if (!raw || PQstatus(raw) != CONNECTION_OK) {
    PgError error = connectionError(raw);
    PQfinish(raw);
    return fail(std::move(error));
  }
  // Server notices ("already exists, skipping") are not errors; keep them off stderr.
  PQsetNoticeProcessor(
      raw, [](void*, const char*) {}, nullptr);
  PgConnection conn(raw);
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
  return conn_ && PQstatus(conn_.get()) == CONNECTION_OK;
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
