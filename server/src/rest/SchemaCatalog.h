#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo::rest {

struct Column {
  std::string name;
  std::string type;  // as format_type() writes it: "uuid", "timestamp with time zone", "uuid[]"
  bool notNull = false;
  bool hasDefault = false;
  // The default as SQL text from the database's own catalogue (pg_get_expr); empty without one
  // and for identity and generated columns, whose default only the DEFAULT keyword gives.
  std::string defaultSql;
};

// A foreign key between two relations of schema public.
struct ForeignKey {
  std::string name;
  std::string fromRelation;
  std::vector<std::string> fromColumns;
  std::string toRelation;
  std::vector<std::string> toColumns;
};

struct Relation {
  std::string name;
  bool isView = false;
  std::vector<Column> columns;  // in table order
  std::vector<std::string> primaryKey;

  const Column* column(std::string_view columnName) const;
};

struct FunctionArgument {
  std::string name;
  std::string type;  // format_type() of the argument
};

// A function of schema public callable as rpc/<name>.
struct Function {
  std::string name;
  std::vector<FunctionArgument> arguments;  // input arguments in order
  std::size_t argumentsWithDefaults = 0;    // the last N arguments may be left out
  bool returnsSet = false;
  bool returnsVoid = false;
};

// The tables, views, foreign keys and functions of schema public, read once at start-up. Every
// identifier the SQL builder writes comes from here.
struct SchemaCatalog {
  std::map<std::string, Relation, std::less<>> relations;
  std::vector<ForeignKey> foreignKeys;
  std::multimap<std::string, Function, std::less<>> functions;

  const Relation* relation(std::string_view name) const;
};

// Reads the catalogue of schema public through `conn` (as the server's own login).
Result<SchemaCatalog, PgError> loadSchemaCatalog(PgConnection& conn);

}  // namespace veltumo::rest
