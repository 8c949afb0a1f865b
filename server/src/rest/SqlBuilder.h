#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/Result.h"
#include "db/PgConnection.h"
#include "rest/ParsedQuery.h"
#include "rest/SchemaCatalog.h"

namespace veltumo::rest {

// One generated statement: SQL whose identifiers all come from the schema catalogue, and the
// request's values as bound parameters.
struct Statement {
  std::string sql;
  PgParams params;
};

// How much one read may answer, set well above what the application reads (a heavy user's focus
// sessions over several years are some tens of thousands of rows and a few tens of MB).
struct ReadLimits {
  std::int64_t maxRows = 100000;
  std::int64_t maxBytes = 64 * 1024 * 1024;
};

// Reads and returning writes answer one row with the columns `total` (the exact count, or NULL
// when not asked for), `page` (rows in this answer) and `body` (the JSON text, NULL for HEAD).
// Reads also answer `bytes`, the size of the body they built; a read over its limits answers a
// NULL body instead, so an oversized answer never leaves the database.
struct ReadOptions {
  bool countExact = false;
  bool single = false;  // body is the one row's object instead of an array
  bool head = false;    // no body
  ReadLimits limits;
};

enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };

struct WriteOptions {
  bool returnRepresentation = false;  // false: a plain statement, rows counted by libpq
  bool countExact = false;
  bool single = false;
  bool missingDefault = false;  // a key missing from one row of a bulk insert takes the default
  Resolution resolution = Resolution::None;
};

Result<Statement, HttpError> buildReadStatement(const SchemaCatalog& catalog,
                                                const Relation& relation,
                                                const ParsedQuery& query,
                                                const ReadOptions& options);

// `rawBody` is the body as the client sent it (empty: `body` re-serialised). It is what gets
// bound, so numbers keep every digit PostgreSQL can store.
Result<Statement, HttpError> buildInsertStatement(const SchemaCatalog& catalog,
                                                  const Relation& relation,
                                                  const ParsedQuery& query,
                                                  const nlohmann::json& body,
                                                  const WriteOptions& options,
                                                  std::string_view rawBody = {});

Result<Statement, HttpError> buildUpdateStatement(const SchemaCatalog& catalog,
                                                  const Relation& relation,
                                                  const ParsedQuery& query,
                                                  const nlohmann::json& body,
                                                  const WriteOptions& options,
                                                  std::string_view rawBody = {});

Result<Statement, HttpError> buildDeleteStatement(const SchemaCatalog& catalog,
                                                  const Relation& relation,
                                                  const ParsedQuery& query,
                                                  const WriteOptions& options);

// rpc/<name> with named arguments. The statement answers `body` (NULL for a void function) and
// `page` (rows the function returned).
struct RpcStatement {
  Statement statement;
  const Function* function = nullptr;
};

Result<RpcStatement, HttpError> buildRpcStatement(const SchemaCatalog& catalog,
                                                  std::string_view functionName,
                                                  const nlohmann::json& arguments,
                                                  bool single,
                                                  std::string_view rawArguments = {});

// "name" with embedded quotes doubled. Only ever applied to names taken from the catalogue.
std::string quoteIdentifier(std::string_view name);

}  // namespace veltumo::rest
