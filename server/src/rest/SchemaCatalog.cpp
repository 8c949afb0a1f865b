/*
 * Reads the tables, views, foreign keys and functions of schema public into a SchemaCatalog.
 * loadSchemaCatalog runs three queries, each answering one JSON array through queryJson, and
 * copies the rows into the catalogue's containers. A failed query or an unexpected JSON shape ends
 * the load with a PgError, so callers get a whole catalogue or none. The JSON keys in the SQL
 * texts and the names read in the C++ code must match.
 */
#include "rest/SchemaCatalog.h"

#include <nlohmann/json.hpp>

namespace veltumo::rest {
namespace {

// Each query answers one JSON document, so the whole catalogue is three round trips.
constexpr const char* kRelationsSql = R"sql(
select coalesce(json_agg(json_build_object(
  'name', c.relname,
  'isView', c.relkind in ('v', 'm'),
  'columns', (
    select coalesce(json_agg(json_build_object(
      'name', a.attname,
      'type', format_type(a.atttypid, a.atttypmod),
      'notNull', a.attnotnull,
      'hasDefault', a.atthasdef or a.attidentity <> '',
      'defaultSql', case when a.attidentity = '' and a.attgenerated = ''
                         then pg_get_expr(d.adbin, d.adrelid) end) order by a.attnum), '[]')
    from pg_attribute a
    left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
    where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped),
  'primaryKey', (
    select coalesce(json_agg(a.attname order by k.ord), '[]')
    from pg_constraint p
    cross join lateral unnest(p.conkey) with ordinality k(attnum, ord)
    join pg_attribute a on a.attrelid = p.conrelid and a.attnum = k.attnum
    where p.conrelid = c.oid and p.contype = 'p')
)), '[]')::text
from pg_class c
join pg_namespace n on n.oid = c.relnamespace
where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'f', 'p')
)sql";

// Both column lists are ordered by their position in the constraint, so entry i of fromColumns
// references entry i of toColumns. The joins that the SQL builder writes rely on this pairing.
// Keys that lead into or out of another schema are left out.
constexpr const char* kForeignKeysSql = R"sql(
select coalesce(json_agg(json_build_object(
  'name', con.conname,
  'from', fc.relname,
  'to', tc.relname,
  'fromColumns', (
    select json_agg(a.attname order by k.ord)
    from unnest(con.conkey) with ordinality k(attnum, ord)
    join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.attnum),
  'toColumns', (
    select json_agg(a.attname order by k.ord)
    from unnest(con.confkey) with ordinality k(attnum, ord)
    join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.attnum)
)), '[]')::text
from pg_constraint con
join pg_class fc on fc.oid = con.conrelid
join pg_namespace fn on fn.oid = fc.relnamespace
join pg_class tc on tc.oid = con.confrelid
join pg_namespace tn on tn.oid = tc.relnamespace
where con.contype = 'f' and fn.nspname = 'public' and tn.nspname = 'public'
)sql";

// The argument names cover output arguments too, while the argument types list inputs only;
// readFunction brings the two in line. The kind filter keeps plain functions and leaves out
// procedures, aggregates and window functions.
constexpr const char* kFunctionsSql = R"sql(
select coalesce(json_agg(json_build_object(
  'name', p.proname,
  'returnsSet', p.proretset,
  'returnType', format_type(p.prorettype, null),
  'argNames', coalesce(to_json(p.proargnames), '[]'),
  'argModes', to_json(p.proargmodes::text[]),
  'argTypes', (
    select coalesce(json_agg(format_type(t, null) order by o), '[]')
    from unnest(p.proargtypes::oid[]) with ordinality u(t, o)),
  'defaults', p.pronargdefaults
)), '[]')::text
from pg_proc p
join pg_namespace n on n.oid = p.pronamespace
where n.nspname = 'public' and p.prokind = 'f'
)sql";

Result<nlohmann::json, PgError> queryJson(PgConnection& conn, const char* sql) {
  auto result = conn.exec(sql);
  if (!result) {
    return fail(std::move(result).error());
  }
  // Anything but one row with a non-null value becomes an error, so the parser below has text to
  // work on.
  const auto text = result->rows() == 1 ? result->value(0, 0) : std::nullopt;
  if (!text) {
    return fail(PgError{"", "the schema catalogue query returned nothing", "", "", false});
  }
  auto parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) {
    return fail(PgError{"", "the schema catalogue query returned malformed JSON", "", "", false});
  }
  return parsed;
}

// An item that is not a string becomes an empty string instead of being dropped, which keeps the
// positions in line with the other lists. A JSON null or other non-array gives an empty list.
std::vector<std::string> stringList(const nlohmann::json& value) {
  std::vector<std::string> out;
  if (value.is_array()) {
    for (const auto& item : value) {
      out.push_back(item.is_string() ? item.get<std::string>() : std::string());
    }
  }
  return out;
}

// Input arguments by name; a function with an unnamed input argument cannot be called with
// named JSON arguments and is left out.
std::optional<Function> readFunction(const nlohmann::json& row) {
  Function fn;
  fn.name = row.at("name").get<std::string>();
  fn.returnsSet = row.at("returnsSet").get<bool>();
  const auto returnType = row.at("returnType").get<std::string>();
  // PostgreSQL does not let such functions be called from an ordinary query, so offering them as
  // rpc targets would be pointless.
  if (returnType == "trigger" || returnType == "event_trigger" || returnType == "internal") {
    return std::nullopt;
  }
  fn.returnsVoid = returnType == "void";
  const auto names = stringList(row.at("argNames"));
  const auto types = stringList(row.at("argTypes"));
  const auto modes = stringList(row.value("argModes", nlohmann::json()));
  std::vector<std::string> inputNames;
  // PostgreSQL stores no modes when every argument is a plain input, so names and types then line
  // up one to one.
  if (modes.empty()) {
    for (std::size_t i = 0; i < types.size(); ++i) {
      inputNames.push_back(i < names.size() ? names[i] : std::string());
    }
  } else {
    for (std::size_t i = 0; i < modes.size(); ++i) {
      // Keeps in, inout and variadic arguments. With modes i, o, b and names a, b, c the inputs
      // are a and c, matching the two input types.
      if (modes[i] == "i" || modes[i] == "b" || modes[i] == "v") {
        inputNames.push_back(i < names.size() ? names[i] : std::string());
      }
    }
  }
  if (inputNames.size() != types.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (inputNames[i].empty()) {
      return std::nullopt;
    }
    fn.arguments.push_back(FunctionArgument{inputNames[i], types[i]});
  }
  // Defaults belong to the last input arguments, so a count is enough to tell which ones may be
  // left out.
  fn.argumentsWithDefaults = row.at("defaults").get<std::size_t>();
  return fn;
}

}  // namespace

// The pointer refers into `columns` and holds only while this relation exists and its column list
// is unchanged.
const Column* Relation::column(std::string_view columnName) const {
  for (const auto& c : columns) {
    if (c.name == columnName) {
      return &c;
    }
  }
  return nullptr;
}

const Relation* SchemaCatalog::relation(std::string_view name) const {
  // The map's transparent comparison lets a string_view be looked up without building a string
  // first.
  const auto it = relations.find(name);
  return it == relations.end() ? nullptr : &it->second;
}

Result<SchemaCatalog, PgError> loadSchemaCatalog(PgConnection& conn) {
  SchemaCatalog catalog;
  try {
    auto relations = queryJson(conn, kRelationsSql);
    if (!relations) {
      return fail(std::move(relations).error());
    }
    for (const auto& row : *relations) {
      Relation relation;
      relation.name = row.at("name").get<std::string>();
      relation.isView = row.at("isView").get<bool>();
      for (const auto& col : row.at("columns")) {
        // JSON null here means no default, or one on an identity or generated column; both become
        // an empty text, and hasDefault tells them apart.
        const auto& defaultSql = col.at("defaultSql");
        relation.columns.push_back(
            Column{col.at("name").get<std::string>(), col.at("type").get<std::string>(),
                   col.at("notNull").get<bool>(), col.at("hasDefault").get<bool>(),
                   defaultSql.is_string() ? defaultSql.get<std::string>() : std::string()});
      }
      relation.primaryKey = stringList(row.at("primaryKey"));
      // The pair builds its key first, copying the name before the relation is moved into the
      // value.
      catalog.relations.emplace(relation.name, std::move(relation));
    }

    auto keys = queryJson(conn, kForeignKeysSql);
    if (!keys) {
      return fail(std::move(keys).error());
    }
    for (const auto& row : *keys) {
      catalog.foreignKeys.push_back(
          ForeignKey{row.at("name").get<std::string>(), row.at("from").get<std::string>(),
                     stringList(row.at("fromColumns")), row.at("to").get<std::string>(),
                     stringList(row.at("toColumns"))});
    }

    auto functions = queryJson(conn, kFunctionsSql);
    if (!functions) {
      return fail(std::move(functions).error());
    }
    for (const auto& row : *functions) {
      // Functions that cannot be called by argument name are skipped silently. Overloads share a
      // name, hence the multimap.
      if (auto fn = readFunction(row)) {
        catalog.functions.emplace(fn->name, std::move(*fn));
      }
    }
  } catch (const nlohmann::json::exception& e) {
    return fail(
        PgError{"", std::string("unexpected schema catalogue shape: ") + e.what(), "", "", false});
  }
  return catalog;
}

}  // namespace veltumo::rest
