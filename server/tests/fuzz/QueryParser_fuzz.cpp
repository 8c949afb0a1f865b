// libFuzzer target: any query string goes through the parser and, when it parses, through the
// SQL builder against a small fixed catalogue. Besides crashes and sanitizer findings it checks
// that a built statement never carries request text that could end or comment out SQL, and that
// every placeholder has its parameter.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rest/QueryParser.h"
#include "rest/SqlBuilder.h"

namespace {

using namespace veltumo::rest;

// The two foreign keys run in opposite directions as seen from the tables queried below:
// weekly_tasks holds the key to categories, while study_cycle_items points at study_cycles. Embeds
// can be tried both ways.
SchemaCatalog makeCatalog() {
  SchemaCatalog catalog;
  const auto table = [&](std::string name, std::vector<std::string> columns) {
    Relation relation;
    relation.name = name;
    for (auto& column : columns) {
      relation.columns.push_back(Column{column, "text", false, false, ""});
    }
    relation.primaryKey = {"id"};
    catalog.relations.emplace(name, std::move(relation));
  };
  table("categories", {"id", "user_id", "name", "color", "created_at"});
  table("weekly_tasks", {"id", "user_id", "title", "category_id", "position", "created_at"});
  table("study_cycles", {"id", "user_id", "name", "created_at"});
  table("study_cycle_items", {"id", "cycle_id", "position", "label"});
  catalog.foreignKeys = {
      {"weekly_tasks_category_id_fkey", "weekly_tasks", {"category_id"}, "categories", {"id"}},
      {"study_cycle_items_cycle_id_fkey",
       "study_cycle_items",
       {"cycle_id"},
       "study_cycles",
       {"id"}},
  };
  return catalog;
}

// Unlike assert, this also stops in builds with NDEBUG, and libFuzzer reports the abort as a
// crash.
void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Searches the whole text, quoted names included, so request values have to travel in params.
void checkStatement(const Statement& statement) {
  const std::string& sql = statement.sql;
  check(sql.find(';') == std::string::npos);
  check(sql.find("--") == std::string::npos);
  check(sql.find("/*") == std::string::npos);
  // With two parameters, $1 and $2 pass, while $0, $3 and a dollar sign without digits abort.
  for (std::size_t i = sql.find('$'); i != std::string::npos; i = sql.find('$', i + 1)) {
    std::size_t n = 0;
    std::size_t j = i + 1;
    while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') {
      n = n * 10 + static_cast<std::size_t>(sql[j] - '0');
      ++j;
    }
    check(j > i + 1 && n >= 1 && n <= statement.params.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first call and kept, since libFuzzer calls this function many times in one
  // process.
  static const SchemaCatalog catalog = makeCatalog();
  // The view carries the length because the input has no closing NUL and may hold NULs inside.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto parsed = parseQueryString(input);
  if (!parsed) {
    // A refusal is a valid outcome, but only as a 400 with a message.
    check(parsed.error().status == 400 && !parsed.error().message.empty());
    return 0;
  }
  for (const char* name : {"weekly_tasks", "study_cycles"}) {
    const Relation& relation = *catalog.relation(name);
    // The builder may still refuse a query that parsed; only a finished statement is checked.
    if (auto read =
            buildReadStatement(catalog, relation, *parsed, ReadOptions{true, false, false, {}})) {
      checkStatement(*read);
    }
    WriteOptions options;
    options.returnRepresentation = true;
    if (auto removed = buildDeleteStatement(catalog, relation, *parsed, options)) {
      checkStatement(*removed);
    }
  }
  return 0;
}
