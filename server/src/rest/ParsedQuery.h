#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltumo::rest {

// One entry of a `select` list. Names are kept exactly as the client wrote them; they are only
// ever compared with the schema catalogue, never copied into SQL.
struct SelectItem {
  enum class Kind { Star, Column, Embed };
  Kind kind = Kind::Column;
  std::string name;                  // column or embedded relation
  std::vector<std::string> hints;    // embed hints after '!': a foreign key, a column, inner, left
  std::vector<SelectItem> children;  // the embedded relation's own select list
};

// A filter condition or a logical group of them (`or=(...)`, `and=(...)`).
struct Condition {
  enum class Kind { Compare, And, Or };
  Kind kind = Kind::Compare;
  bool negated = false;
  std::string column;               // Compare only
  std::string op;                   // eq, neq, gt, gte, lt, lte, like, ilike, match, imatch, in,
                                    // is, isdistinct, cs, cd, ov
  std::string value;                // the operand for single-value operators
  std::vector<std::string> values;  // the list of `in`
  std::vector<Condition> children;  // And / Or
};

enum class NullsOrder { Default, First, Last };

struct OrderTerm {
  std::string column;
  bool descending = false;
  NullsOrder nulls = NullsOrder::Default;
};

// Filters, ordering and paging that apply to one node of the select tree: the top-level
// relation (empty path) or an embedded one ("study_cycle_items.order=position").
struct NodeModifiers {
  std::vector<Condition> filters;  // combined with AND
  std::vector<OrderTerm> order;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
};

using EmbedPath = std::vector<std::string>;

// Everything a request's query string says.
struct ParsedQuery {
  std::vector<SelectItem> select;  // `*` when the client sent no select
  std::map<EmbedPath, NodeModifiers> modifiers;
  std::optional<std::vector<std::string>> columns;     // `columns=` of inserts
  std::optional<std::vector<std::string>> onConflict;  // `on_conflict=` of upserts
};

}  // namespace veltumo::rest
