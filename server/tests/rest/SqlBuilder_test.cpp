/*
 * Turns query strings and JSON bodies into SQL statements against a hand-made catalogue and checks
 * the text, the bound parameters and the error codes, without a database. The catalogue is built
 * once and shared by the tests. Read tests go through a helper that parses the query and then
 * builds the statement, while write tests parse once and pass the result to the insert, update and
 * delete builders. Most checks look for fragments of SQL, so a change to aliases such as t0 and
 * t1, to quoting or to spacing in the builder shows up here even when the meaning stays the same.
 */
#include "rest/SqlBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "rest/QueryParser.h"

namespace veltumo::rest {
namespace {

// A catalogue shaped like the application's: categories referenced by tasks (many-to-one),
// cycles owning items (one-to-many), and a table with two keys to categories (ambiguous).
SchemaCatalog makeCatalog() {
  SchemaCatalog catalog;
  const auto table = [&](std::string name, std::vector<std::string> columns) {
    Relation relation;
    // Copied and not moved, because name is needed again below as the map key.
    relation.name = name;
    for (auto& column : columns) {
      // "id" has a default only the DEFAULT keyword gives (as an identity column), "position"
      // one the catalogue states as SQL.
      const bool hasDefault = column == "id" || column == "position";
      relation.columns.push_back(
          Column{column, "text", false, hasDefault, column == "position" ? "0" : ""});
    }
    relation.primaryKey = {"id"};
    catalog.relations.emplace(name, std::move(relation));
  };
  table("categories", {"id", "user_id", "name", "color", "created_at"});
  table("weekly_tasks", {"id", "user_id", "title", "category_id", "position", "created_at"});
  table("study_cycles", {"id", "user_id", "name", "created_at"});
  table("study_cycle_items", {"id", "cycle_id", "position", "label"});
  table("transfers", {"id", "from_category", "to_category"});
  // Each entry gives the constraint name, the referencing table and columns, then the referenced
  // table and columns. There is deliberately no link between weekly_tasks and study_cycles, as one
  // of the refused embeds below relies on that.
  catalog.foreignKeys = {
      {"weekly_tasks_category_id_fkey", "weekly_tasks", {"category_id"}, "categories", {"id"}},
      {"study_cycle_items_cycle_id_fkey",
       "study_cycle_items",
       {"cycle_id"},
       "study_cycles",
       {"id"}},
      {"transfers_from_fkey", "transfers", {"from_category"}, "categories", {"id"}},
      {"transfers_to_fkey", "transfers", {"to_category"}, "categories", {"id"}},
  };
  // The number after the argument list says how many trailing arguments have defaults. It is 0 for
  // reorder, which needs both arguments, and 1 for stats, which can be called with p_from alone.
  catalog.functions.emplace(
      "reorder", Function{"reorder", {{"p_day", "integer"}, {"p_ids", "uuid[]"}}, 0, false, true});
  catalog.functions.emplace(
      "stats", Function{"stats", {{"p_from", "date"}, {"p_to", "date"}}, 1, true, false});
  return catalog;
}

// Built on first use and kept until the program ends, so references to its relations stay valid
// for as long as a test needs them.
const SchemaCatalog& catalog() {
  static const SchemaCatalog instance = makeCatalog();
  return instance;
}

// Parse errors are passed on in the same result type as builder errors, so a test need not care
// which stage refused the query. The relation must be one that makeCatalog defines, because the
// lookup is dereferenced unchecked.
Result<Statement, HttpError> read(const std::string& relation,
                                  const std::string& query,
                                  ReadOptions options = {}) {
  auto parsed = parseQueryString(query);
  if (!parsed) {
    return fail(parsed.error());
  }
  return buildReadStatement(catalog(), *catalog().relation(relation), *parsed, options);
}

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// Encodes each byte, letters included, so no character of the value can act as query syntax: a'b
// becomes %61%27%62. The buffer holds the percent sign, two hex digits and the terminator. The
// loop variable is unsigned because a negative char would be widened and print more than two
// digits.
std::string percentEncoded(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += buf;
  }
  return out;
}

// The client's quoting of a value inside in.(...) and or=(...).
std::string quotedForList(const std::string& value) {
  // Quotes and backslashes get a backslash in front, so a"b becomes "a\"b". The surrounding quotes
  // keep commas and parentheses inside the value from ending the list.
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  return out + "\"";
}

TEST(SqlBuilder, ValuesTravelOnlyAsParameters) {
  // Each value is hostile SQL; it must arrive in the parameter list unchanged and appear nowhere
  // in the statement text.
  const std::string hostile[] = {
      "x'); drop table categories; --", "\" or 1=1 --", "$$ evil $$", "a\\'b",
      "*/ select pg_sleep(10) /*",
  };
  for (const auto& value : hostile) {
    for (const std::string op : {"eq", "neq", "like", "ilike", "gte", "isdistinct", "cs"}) {
      const std::string quoted = percentEncoded(quotedForList(value));
      // Each query places the value in three spots: a plain filter, an eq inside or=(...), and an
      // in list. That is why three parameters are expected, in that order.
      auto statement =
          read("categories", "select=id&name=" + op + "." + percentEncoded(value) +
                                 "&or=(color.eq." + quoted + ",id.in.(" + quoted + "))");
      ASSERT_TRUE(statement) << op << " " << value << ": " << statement.error().message;
      EXPECT_FALSE(contains(statement->sql, value)) << statement->sql;
      ASSERT_EQ(statement->params.size(), 3u);
      std::string expected = value;
      if (op == "like" || op == "ilike") {
        std::replace(expected.begin(), expected.end(), '*', '%');
      }
      EXPECT_EQ(statement->params[0], expected);
      EXPECT_EQ(statement->params[1], value);
      EXPECT_EQ(statement->params[2], value);
    }
  }
}

TEST(SqlBuilder, IdentifiersComeOnlyFromTheCatalogue) {
  struct Case {
    const char* query;
    int status;
    const char* code;
  };
  // Names are looked up wherever they can occur: select, filter, order, or group and embed.
  // pg_roles is a real PostgreSQL view but not in the catalogue, and study_cycles is in the
  // catalogue but has no key to weekly_tasks, so both give PGRST200. A filter on categories
  // without embedding it is PGRST108; once it is embedded, an unknown column there is an ordinary
  // 42703.
  const Case cases[] = {
      {"select=nope", 400, "42703"},
      {"select=%22id%22%22;drop table x;--%22", 400, "42703"},
      {"select=id&nope=eq.1", 400, "42703"},
      {"select=id&order=nope.asc", 400, "42703"},
      {"select=id&or=(id.eq.1,nope.eq.2)", 400, "42703"},
      {"select=id,categories(nope)", 400, "42703"},
      {"select=id,pg_roles(*)", 400, "PGRST200"},
      {"select=id,study_cycles(*)", 400, "PGRST200"},
      {"select=id&categories.name=eq.x", 400, "PGRST108"},
      {"select=id,categories(name)&categories.nope=eq.x", 400, "42703"},
  };
  for (const auto& c : cases) {
    auto statement = read("weekly_tasks", c.query);
    ASSERT_FALSE(statement) << c.query << " built " << statement->sql;
    EXPECT_EQ(statement.error().status, c.status) << c.query;
    EXPECT_EQ(statement.error().code, c.code) << c.query;
  }
}

TEST(SqlBuilder, EmbedsManyToOneAsObjectAndOneToManyAsArray) {
  auto tasks = read("weekly_tasks", "select=id,title,categories(name,color)");
  ASSERT_TRUE(tasks) << tasks.error().message;
  EXPECT_TRUE(contains(tasks->sql, "row_to_json")) << tasks->sql;
  // t0 is the table being read and t1 the embedded one. Here the key sits on t0, so at most one
  // category matches and a single object is enough.
  EXPECT_TRUE(contains(tasks->sql, "t1.\"id\" = t0.\"category_id\"")) << tasks->sql;
  EXPECT_TRUE(contains(tasks->sql, "AS \"categories\"")) << tasks->sql;

  auto cycles =
      read("study_cycles", "select=*,study_cycle_items(*)&study_cycle_items.order=position.asc");
  ASSERT_TRUE(cycles) << cycles.error().message;
  // json_agg over no rows yields NULL, so the coalesce is what turns a cycle without items into an
  // empty array.
  EXPECT_TRUE(contains(cycles->sql, "coalesce(json_agg(_pgrst_t1), '[]')")) << cycles->sql;
  // The join runs the other way round from the one above, as the child now holds the key and
  // several rows can match.
  EXPECT_TRUE(contains(cycles->sql, "t1.\"cycle_id\" = t0.\"id\"")) << cycles->sql;
  EXPECT_TRUE(contains(cycles->sql, "ORDER BY t1.\"position\" ASC")) << cycles->sql;
}

TEST(SqlBuilder, AmbiguousEmbedNeedsAHint) {
  // transfers refers to categories through two keys, from_category and to_category, so the embed
  // name alone does not say which join is meant.
  auto ambiguous = read("transfers", "select=id,categories(name)");
  ASSERT_FALSE(ambiguous);
  EXPECT_EQ(ambiguous.error().status, 300);
  EXPECT_EQ(ambiguous.error().code, "PGRST201");

  // The constraint name and the column name are both accepted as the hint and must lead to the
  // same join.
  for (const char* hint : {"transfers_to_fkey", "to_category"}) {
    auto chosen = read("transfers", std::string("select=id,categories!") + hint + "(name)");
    ASSERT_TRUE(chosen) << hint << ": " << chosen.error().message;
    EXPECT_TRUE(contains(chosen->sql, "t1.\"id\" = t0.\"to_category\"")) << chosen->sql;
  }
}

TEST(SqlBuilder, CountSingleAndHeadShapeTheAnswer) {
  // The flags are positional: the first asks for the count, the second for a single object, the
  // third for a HEAD answer. The filter value is bound as $1, whereas limit and offset are written
  // into the text as numbers.
  auto counted = read("weekly_tasks", "select=*&category_id=eq.c1&limit=5&offset=10",
                      ReadOptions{true, false, true, {}});
  ASSERT_TRUE(counted);
  // The count ignores paging but keeps the filter; HEAD builds no body.
  EXPECT_TRUE(contains(counted->sql,
                       "(SELECT count(*) FROM \"public\".\"weekly_tasks\" AS t0 "
                       "WHERE (t0.\"category_id\" = $1))"))
      << counted->sql;
  EXPECT_TRUE(contains(counted->sql, "LIMIT 5 OFFSET 10")) << counted->sql;
  EXPECT_TRUE(contains(counted->sql, "NULL::text AS body")) << counted->sql;

  auto single = read("categories", "select=id", ReadOptions{false, true, false, {}});
  ASSERT_TRUE(single);
  // The one-row rule is tested inside the statement itself, by counting the rows it produced.
  EXPECT_TRUE(contains(single->sql, "CASE WHEN count(*) = 1")) << single->sql;
}

TEST(SqlBuilder, WritesCheckBodyColumns) {
  auto parsed = parseQueryString("select=id");
  ASSERT_TRUE(parsed);
  const Relation& tasks = *catalog().relation("weekly_tasks");
  WriteOptions options;
  options.returnRepresentation = true;

  // The second key contains a quote character. It is refused because it is not a column of the
  // table, before any quoting of it could matter.
  auto unknown = buildInsertStatement(catalog(), tasks, *parsed,
                                      nlohmann::json{{"title", "a"}, {"bogus\"", 1}}, options);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, "PGRST204");

  // A body must be an object or an array of objects. A number, a string and an array holding a
  // number are all refused with the same code.
  for (const auto& body : {nlohmann::json(1), nlohmann::json("x"), nlohmann::json::array({1})}) {
    auto invalid = buildInsertStatement(catalog(), tasks, *parsed, body, options);
    ASSERT_FALSE(invalid) << body.dump();
    EXPECT_EQ(invalid.error().code, "PGRST102");
  }

  // An update applies one set of values to all matching rows, so an array is refused even when it
  // is empty.
  auto patchArray =
      buildUpdateStatement(catalog(), tasks, *parsed, nlohmann::json::array(), options);
  ASSERT_FALSE(patchArray);
  EXPECT_EQ(patchArray.error().code, "PGRST102");

  // A key missing from one row of a bulk insert is NULL, or the default when asked for. The body
  // is bound once and read in one pass, whatever the number of rows.
  const auto rows = nlohmann::json::array({{{"title", "a"}, {"position", "1"}}, {{"title", "b"}}});
  auto nulls = buildInsertStatement(catalog(), tasks, *parsed, rows, options);
  ASSERT_TRUE(nulls) << nulls.error().message;
  EXPECT_TRUE(contains(nulls->sql, "jsonb_array_elements(j)")) << nulls->sql;
  EXPECT_FALSE(contains(nulls->sql, "CASE WHEN")) << nulls->sql;
  EXPECT_EQ(nulls->params.size(), 1u);
  options.missingDefault = true;
  auto defaults = buildInsertStatement(catalog(), tasks, *parsed, rows, options);
  ASSERT_TRUE(defaults);
  // The second row lacks position, so the CASE chooses per row between the value sent and the
  // catalogue's default expression, 0, placed in parentheses.
  EXPECT_TRUE(contains(defaults->sql, "THEN pgrst_r.\"position\" ELSE (0) END")) << defaults->sql;
  EXPECT_EQ(defaults->params.size(), 2u);  // the body and the key looked up
  EXPECT_EQ(defaults->params[1], "position");
  // Only the DEFAULT keyword gives an identity-like default: one VALUES row per body row.
  const auto withIds = nlohmann::json::array({{{"id", "x"}, {"title", "a"}}, {{"title", "b"}}});
  // id has a default but no SQL text for it in the catalogue, so the CASE form cannot express it.
  // The second row lacks id, and its VALUES entry begins with DEFAULT; the body is still bound
  // just once.
  auto keyword = buildInsertStatement(catalog(), tasks, *parsed, withIds, options);
  ASSERT_TRUE(keyword);
  EXPECT_TRUE(contains(keyword->sql, "(DEFAULT, ")) << keyword->sql;
  EXPECT_EQ(keyword->params.size(), 1u);

  auto limited = parseQueryString("id=eq.1&limit=1");
  ASSERT_TRUE(limited);
  // PostgreSQL's DELETE has no LIMIT clause. The query also carries a valid filter, so the limit
  // is the only thing left to refuse.
  auto limitedDelete = buildDeleteStatement(catalog(), tasks, *limited, options);
  ASSERT_FALSE(limitedDelete);
  EXPECT_EQ(limitedDelete.error().status, 400);
}

TEST(SqlBuilder, RpcMatchesNamedArguments) {
  struct Case {
    const char* name;
    nlohmann::json args;
    const char* code;  // empty when the call must build
  };
  // Arguments must match by name: a missing one without a default, an extra one and an unknown
  // function all give PGRST202. An array cannot carry names at all and is refused earlier as a bad
  // body, PGRST102.
  const Case cases[] = {
      {"reorder", {{"p_day", 1}, {"p_ids", {"a", "b"}}}, ""},
      {"reorder", {{"p_day", 1}}, "PGRST202"},
      {"reorder", {{"p_day", 1}, {"p_ids", {}}, {"p_extra", 2}}, "PGRST202"},
      {"stats", {{"p_from", "2025-01-01"}}, ""},
      {"stats", nlohmann::json::object(), "PGRST202"},
      {"missing", nlohmann::json::object(), "PGRST202"},
      {"reorder", nlohmann::json::array(), "PGRST102"},
  };
  for (const auto& c : cases) {
    auto rpc = buildRpcStatement(catalog(), c.name, c.args, false);
    if (*c.code == '\0') {
      ASSERT_TRUE(rpc) << c.name << " " << c.args.dump() << ": " << rpc.error().message;
      // All arguments travel as one JSON parameter, whatever their number. nlohmann::json keeps
      // object keys sorted, so comparing with dump() gives a stable text.
      EXPECT_EQ(rpc->statement.params.size(), 1u);
      EXPECT_EQ(rpc->statement.params[0], c.args.dump());
    } else {
      ASSERT_FALSE(rpc) << c.name << " " << c.args.dump();
      EXPECT_EQ(rpc.error().code, c.code);
    }
  }
}

}  // namespace
}  // namespace veltumo::rest
