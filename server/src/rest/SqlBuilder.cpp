/*
 * Builds the parameterised SQL for reads, inserts, updates, deletes and function calls. For
 * relations, a Builder walks the parsed query, collecting bound values, table aliases and the
 * embed paths it has met while its methods return pieces of SQL text. Request values become
 * numbered parameters, and identifiers are checked against the catalogue before they are quoted.
 * The write functions build only the mutation and leave the representation and the final checks to
 * finishWrite. Parameters may be taken from the Builder only after all the text is built.
 */
#include "rest/SqlBuilder.h"

#include <algorithm>
#include <optional>
#include <set>

#include "rest/RestErrors.h"

namespace veltumo::rest {
namespace {

// Exactly 10000 rows are accepted; the next one makes buildInsertStatement answer 413 before any
// SQL is built.
constexpr std::size_t kMaxInsertRows = 10000;

// The separator goes only between parts: one part comes back unchanged and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      out += separator;
    }
    out += parts[i];
  }
  return out;
}

std::string qualified(const Relation& relation) {
  return "\"public\"." + quoteIdentifier(relation.name);
}

std::string pathText(const EmbedPath& path) {
  std::vector<std::string> parts(path.begin(), path.end());
  return joined(parts, ".");
}

// How an embedded relation hangs off its parent.
struct Link {
  // Points into the catalogue's foreign key list, so the catalogue must outlive the link.
  const ForeignKey* key = nullptr;
  bool childHoldsKey = false;  // one-to-many: the child's columns reference the parent
  bool toOne = false;          // the embed is an object (or null) rather than an array
};

// Takes copies because it sorts them. The order of columns does not matter: (a, b) equals (b, a),
// but (a) does not equal (a, b).
bool sameColumns(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// A hint is either the name of the constraint or the one column of a single-column key, on either
// side. A key of several columns can be picked by its constraint name only.
bool hintMatches(const std::string& hint, const ForeignKey& key) {
  if (hint == key.name) {
    return true;
  }
  const auto has = [&](const std::vector<std::string>& cols) {
    return cols.size() == 1 && cols.front() == hint;
  };
  return has(key.fromColumns) || has(key.toColumns);
}

// Holds the state that the pieces of one statement share: the parameter list, the alias counter,
// the embed paths visited and the name of the top-level relation. Use one Builder for each
// statement, because placeholder numbers and aliases are unique only within it. It keeps
// references to the catalogue and the query, so both must live as long as it does.
class Builder {
 public:
  Builder(const SchemaCatalog& catalog, const ParsedQuery& query)
      : catalog_(catalog), query_(query) {}

  // Moves the list out, so this is the last call on a Builder; a later param() would no longer
  // match the numbers already written.
  PgParams takeParams() { return std::move(params_); }
  std::size_t paramCount() const { return params_.size(); }
  // Cuts the list back to a count noted earlier with paramCount(). SQL text built since then
  // refers to the removed values and must be thrown away with them.
  void dropParamsFrom(std::size_t count) { params_.resize(std::min(count, params_.size())); }

  // Appends the value and returns its placeholder. PostgreSQL counts from 1, so the size after the
  // append is the number: the first value is $1. The number belongs to the value and not to its
  // place in the text, so pieces may be put together in another order or repeated.
  std::string param(std::string value) {
    params_.emplace_back(std::move(value));
    return "$" + std::to_string(params_.size());
  }

  // "t0" is the top-level relation (or the written rows); embeds count up from "t1".
  static constexpr const char* kRootAlias = "t0";
  // Each embed gets its own alias, so a nested subquery can refer to the tables around it without
  // hiding one of them.
  std::string nextAlias() { return "t" + std::to_string(aliasCount_++); }

  // Marks the path as visited even when it has no modifiers, and checkAllModifiersUsed relies on
  // that mark. Returns null when the request gives this node no filter, order or page.
  const NodeModifiers* modifiers(const EmbedPath& path) {
    usedPaths_.insert(path);
    const auto it = query_.modifiers.find(path);
    return it == query_.modifiers.end() ? nullptr : &it->second;
  }

  // Every filter, order or limit must belong to the root or to an embed of this request.
  Result<void, HttpError> checkAllModifiersUsed() const {
    for (const auto& [path, mods] : query_.modifiers) {
      (void)mods;
      // This works only after selectList has visited the embeds and the root path has been asked
      // for. A filter on "notes.done" without notes in the select list ends here and is not
      // silently ignored.
      if (!usedPaths_.count(path)) {
        return fail(HttpError{
            400, "PGRST108", "'" + pathText(path) + "' is not an embedded resource in this request",
            "", "Verify that '" + pathText(path) + "' is included in 'select'"});
      }
    }
    return {};
  }

  // Writes the name found in the catalogue, not the text of the request, so a column that the
  // relation lacks ends in an error and not in SQL.
  Result<std::string, HttpError> columnRef(const Relation& relation,
                                           const std::string& alias,
                                           const std::string& name) {
    const Column* column = relation.column(name);
    if (column == nullptr) {
      return fail(unknownColumn(relation.name, name));
    }
    return alias + "." + quoteIdentifier(column->name);
  }

  // Groups call this method again for each child and put the joined parts in parentheses. An "or"
  // of a = 1 and b > 2 on t0 becomes ((t0."a" = $1) OR (t0."b" > $2)). The parentheses keep AND
  // and OR from regrouping when the piece is joined to others, and let the NOT in front cover the
  // whole condition.
  Result<std::string, HttpError> condition(const Relation& relation,
                                           const std::string& alias,
                                           const Condition& c) {
    std::string sql;
    if (c.kind != Condition::Kind::Compare) {
      // An empty group would produce "()", which is not valid SQL.
      if (c.children.empty()) {
        return fail(parseError("an empty logic group"));
      }
      std::vector<std::string> parts;
      for (const auto& child : c.children) {
        auto part = condition(relation, alias, child);
        if (!part) {
          return fail(part.error());
        }
        parts.push_back(std::move(*part));
      }
      sql = "(" + joined(parts, c.kind == Condition::Kind::Or ? " OR " : " AND ") + ")";
    } else {
      auto column = columnRef(relation, alias, c.column);
      if (!column) {
        return fail(column.error());
      }
      auto compare = comparison(*column, c);
      if (!compare) {
        return fail(compare.error());
      }
      sql = std::move(*compare);
    }
    return c.negated ? "NOT " + sql : sql;
  }

  // Turns one operator into SQL, with `column` already checked and quoted by columnRef. The
  // operator text comes from fixed tables and the operand is bound, so an operator outside the
  // tables cannot reach the SQL and falls through to the error at the end.
  Result<std::string, HttpError> comparison(const std::string& column, const Condition& c) {
    static const std::vector<std::pair<std::string_view, std::string_view>> kBinary = {
        {"eq", "="},  {"neq", "<>"}, {"gt", ">"},    {"gte", ">="},
        {"lt", "<"},  {"lte", "<="}, {"match", "~"}, {"imatch", "~*"},
        {"cs", "@>"}, {"cd", "<@"},  {"ov", "&&"},   {"isdistinct", "IS DISTINCT FROM"}};
    for (const auto& [op, sqlOp] : kBinary) {
      if (c.op == op) {
        return "(" + column + " " + std::string(sqlOp) + " " + param(c.value) + ")";
      }
    }
    if (c.op == "like" || c.op == "ilike") {
      std::string pattern = c.value;
      // The query string uses * as the wildcard because % already starts an escape there: "plan*"
      // is bound as "plan%".
      std::replace(pattern.begin(), pattern.end(), '*', '%');
      return "(" + column + (c.op == "like" ? " LIKE " : " ILIKE ") + param(pattern) + ")";
    }
    if (c.op == "in") {
      // PostgreSQL does not accept IN (), and no value is in an empty list, so the condition is
      // simply false.
      if (c.values.empty()) {
        return std::string("false");
      }
      std::vector<std::string> refs;
      for (const auto& value : c.values) {
        refs.push_back(param(value));
      }
      return "(" + column + " IN (" + joined(refs, ", ") + "))";
    }
    if (c.op == "is") {
      // IS takes keywords and not parameters, so the word is looked up here. An unknown word
      // leaves the loop and ends in the parse error below.
      static const std::vector<std::pair<std::string_view, std::string_view>> kIs = {
          {"null", "IS NULL"},
          {"not_null", "IS NOT NULL"},
          {"true", "IS TRUE"},
          {"false", "IS FALSE"},
          {"unknown", "IS UNKNOWN"}};
      for (const auto& [word, sqlIs] : kIs) {
        if (c.value == word) {
          return "(" + column + " " + std::string(sqlIs) + ")";
        }
      }
    }
    return fail(parseError("\"failed to parse filter (" + c.op + ")\"", "unknown operator"));
  }

  // Joins the caller's conditions and the node's filters with AND, the caller's first. `mods` may
  // be null, which leaves only `extra`. With nothing to test the result is an empty string, so
  // callers can append it without a check of their own.
  Result<std::string, HttpError> whereClause(const Relation& relation,
                                             const std::string& alias,
                                             const NodeModifiers* mods,
                                             std::vector<std::string> extra = {}) {
    if (mods != nullptr) {
      for (const auto& filter : mods->filters) {
        auto sql = condition(relation, alias, filter);
        if (!sql) {
          return fail(sql.error());
        }
        extra.push_back(std::move(*sql));
      }
    }
    return extra.empty() ? std::string() : " WHERE " + joined(extra, " AND ");
  }

  Result<std::string, HttpError> orderClause(const Relation& relation,
                                             const std::string& alias,
                                             const NodeModifiers* mods) {
    if (mods == nullptr || mods->order.empty()) {
      return std::string();
    }
    std::vector<std::string> terms;
    for (const auto& term : mods->order) {
      auto column = columnRef(relation, alias, term.column);
      if (!column) {
        return fail(column.error());
      }
      // When the request does not place the nulls, PostgreSQL's own rule applies: last for
      // ascending order and first for descending.
      std::string sql = *column + (term.descending ? " DESC" : " ASC");
      if (term.nulls == NullsOrder::First) {
        sql += " NULLS FIRST";
      } else if (term.nulls == NullsOrder::Last) {
        sql += " NULLS LAST";
      }
      terms.push_back(std::move(sql));
    }
    return " ORDER BY " + joined(terms, ", ");
  }

  // The values are numbers already, so they are written into the text directly instead of being
  // bound.
  static std::string pageClause(const NodeModifiers* mods) {
    std::string sql;
    if (mods != nullptr && mods->limit) {
      sql += " LIMIT " + std::to_string(*mods->limit);
    }
    if (mods != nullptr && mods->offset) {
      sql += " OFFSET " + std::to_string(*mods->offset);
    }
    return sql;
  }

  // Collects the foreign keys that connect the two relations in either direction, narrows them by
  // the hints and insists on exactly one. None left is a 400, and several are a 300 that lists
  // their names so the client can choose one as a hint.
  Result<Link, HttpError> findLink(const Relation& parent,
                                   const Relation& child,
                                   const std::vector<std::string>& hints) {
    std::vector<Link> candidates;
    for (const auto& key : catalog_.foreignKeys) {
      // Here the parent's row holds the key and points at one child row, so the embed is an
      // object.
      if (key.fromRelation == parent.name && key.toRelation == child.name) {
        candidates.push_back(Link{&key, false, true});
      }
      // A key from a relation to itself has already matched above; without the last test it would
      // be a candidate twice and look ambiguous.
      if (key.fromRelation == child.name && key.toRelation == parent.name &&
          !(key.fromRelation == key.toRelation)) {
        // One-to-one when the child's key columns are its whole primary key.
        const bool toOne =
            !child.primaryKey.empty() && sameColumns(key.fromColumns, child.primaryKey);
        candidates.push_back(Link{&key, true, toOne});
      }
    }
    // "inner" and "left" choose the kind of join and not the key, so they do not narrow the list.
    // Several other hints must all match the same key.
    for (const auto& hint : hints) {
      if (hint == "inner" || hint == "left") {
        continue;
      }
      std::vector<Link> matching;
      for (const auto& link : candidates) {
        if (hintMatches(hint, *link.key)) {
          matching.push_back(link);
        }
      }
      candidates = std::move(matching);
    }
    if (candidates.empty()) {
      return fail(HttpError{400, "PGRST200",
                            "Could not find a relationship between '" + parent.name + "' and '" +
                                child.name + "' in the schema cache",
                            "Searched for a foreign key relationship between '" + parent.name +
                                "' and '" + child.name +
                                "' in the schema 'public', but no matches were found.",
                            ""});
    }
    if (candidates.size() > 1) {
      std::vector<std::string> names;
      for (const auto& link : candidates) {
        names.push_back(link.key->name);
      }
      return fail(HttpError{300, "PGRST201",
                            "Could not embed because more than one relationship was found for '" +
                                parent.name + "' and '" + child.name + "'",
                            "Candidate foreign keys: " + joined(names, ", "),
                            "Try changing '" + child.name +
                                "' to one of the candidate foreign keys, e.g. '" + child.name +
                                "!" + names.front() + "'"});
    }
    return candidates.front();
  }

  // The select list of one node; embeds become correlated subqueries that aggregate their rows
  // to JSON. Columns that an inner embed requires are added to `innerConditions`.
  Result<std::string, HttpError> selectList(const Relation& relation,
                                            const std::string& alias,
                                            const std::vector<SelectItem>& items,
                                            const EmbedPath& path,
                                            std::vector<std::string>& innerConditions) {
    // Only the top-level call has an empty path. embedColumn needs this name for its cycle check,
    // because a path lists embeds and not the root.
    if (path.empty()) {
      rootName_ = relation.name;
    }
    std::vector<std::string> columns;
    for (const auto& item : items) {
      // The star is written out from the catalogue's columns, so a column added to the table later
      // does not appear until the catalogue is read again.
      if (item.kind == SelectItem::Kind::Star) {
        for (const auto& column : relation.columns) {
          columns.push_back(alias + "." + quoteIdentifier(column.name));
        }
      } else if (item.kind == SelectItem::Kind::Column) {
        auto column = columnRef(relation, alias, item.name);
        if (!column) {
          return fail(column.error());
        }
        columns.push_back(std::move(*column));
      } else {
        auto embed = embedColumn(relation, alias, item, path, innerConditions);
        if (!embed) {
          return fail(embed.error());
        }
        // An embed with no columns of its own returns an empty text; adding it would leave a stray
        // comma in the list.
        if (!embed->empty()) {
          columns.push_back(std::move(*embed));
        }
      }
    }
    return joined(columns, ", ");
  }

  // Builds one embed as a correlated subquery in the parent's select list. It finds the key,
  // writes the join conditions, lets selectList handle the children and then wraps the rows as
  // JSON. The result is empty when the embed only filters, and an inner embed also adds a
  // condition to `parentInner` that the caller must put into its WHERE clause.
  Result<std::string, HttpError> embedColumn(const Relation& parent,
                                             const std::string& parentAlias,
                                             const SelectItem& item,
                                             const EmbedPath& parentPath,
                                             std::vector<std::string>& parentInner) {
    const Relation* child = catalog_.relation(item.name);
    if (child == nullptr) {
      return fail(HttpError{400, "PGRST200",
                            "Could not find a relationship between '" + parent.name + "' and '" +
                                item.name + "' in the schema cache",
                            "Searched for a foreign key relationship between '" + parent.name +
                                "' and '" + item.name +
                                "' in the schema 'public', but no matches were found.",
                            ""});
    }
    // A table already on the path (categories → weekly_tasks → categories) multiplies the rows
    // at every turn and adds nothing the first visit did not give.
    if (child->name == rootName_ ||
        std::find(parentPath.begin(), parentPath.end(), child->name) != parentPath.end()) {
      return fail(embedCycle(child->name));
    }
    auto link = findLink(parent, *child, item.hints);
    if (!link) {
      return fail(link.error());
    }
    EmbedPath path = parentPath;
    path.push_back(item.name);
    const std::string alias = nextAlias();
    const NodeModifiers* mods = modifiers(path);

    std::vector<std::string> join;
    const ForeignKey& key = *link->key;
    // Pairs the key columns by position and puts each on the side that owns it. If t1 holds
    // category_id and references t0, the condition is t1."category_id" = t0."id"; in the other
    // direction it is t1."id" = t0."category_id".
    for (std::size_t i = 0; i < key.fromColumns.size() && i < key.toColumns.size(); ++i) {
      const std::string& childColumn = link->childHoldsKey ? key.fromColumns[i] : key.toColumns[i];
      const std::string& parentColumn = link->childHoldsKey ? key.toColumns[i] : key.fromColumns[i];
      join.push_back(alias + "." + quoteIdentifier(childColumn) + " = " + parentAlias + "." +
                     quoteIdentifier(parentColumn));
    }
    std::vector<std::string> childInner;
    // Inner embeds further down put their conditions into `childInner`, which becomes part of this
    // child's WHERE clause. An inner embed two levels deep can therefore limit the top-level rows,
    // if this embed is inner too.
    auto list = selectList(*child, alias, item.children, path, childInner);
    if (!list) {
      return fail(list.error());
    }
    std::vector<std::string> conditions = join;
    conditions.insert(conditions.end(), childInner.begin(), childInner.end());
    auto where = whereClause(*child, alias, mods, conditions);
    if (!where) {
      return fail(where.error());
    }
    const bool inner = std::find(item.hints.begin(), item.hints.end(), "inner") != item.hints.end();
    if (inner) {
      // Keeps only parent rows that have a matching child. The same WHERE text is used again in
      // the JSON subquery below; the repeated placeholders refer to the same bound values, and the
      // alias is local to each subquery.
      parentInner.push_back("EXISTS (SELECT 1 FROM " + qualified(*child) + " AS " + alias + *where +
                            ")");
    }
    if (item.children.empty()) {
      return std::string();  // `rel()` only filters
    }
    const std::string sub = "_pgrst_" + alias;
    std::string from = "(SELECT " + *list + " FROM " + qualified(*child) + " AS " + alias + *where;
    // A subquery in a select list may give one row at most, which LIMIT 1 ensures. Without a
    // matching row its value is NULL, so the client sees null for the embed.
    if (link->toOne) {
      from += " LIMIT 1) AS " + sub;
      return "(SELECT row_to_json(" + sub + ") FROM " + from + ") AS " +
             quoteIdentifier(child->name);
    }
    auto order = orderClause(*child, alias, mods);
    if (!order) {
      return fail(order.error());
    }
    // Order and page belong inside the inner select, so that json_agg receives the right rows in
    // the right order. Outside, they would act on the single aggregated row. json_agg over no rows
    // is NULL, hence the fallback to an empty array.
    from += *order + pageClause(mods) + ") AS " + sub;
    return "(SELECT coalesce(json_agg(" + sub + "), '[]') FROM " + from + ") AS " +
           quoteIdentifier(child->name);
  }

 private:
  const SchemaCatalog& catalog_;
  const ParsedQuery& query_;
  PgParams params_;
  int aliasCount_ = 1;
  std::set<EmbedPath> usedPaths_;
  std::string rootName_;
};

// The body column of a statement whose rows are named _pgrst_t. HEAD needs only the count, so no
// JSON is built. For a single object the array is unwrapped when there is exactly one row and is
// NULL otherwise, and executeRestRequest then reports the count. The list form turns the NULL of
// json_agg over no rows into an empty array.
std::string bodyExpression(bool single, bool head) {
  if (head) {
    return "NULL::text";
  }
  if (single) {
    return "CASE WHEN count(*) = 1 THEN (json_agg(_pgrst_t) -> 0)::text END";
  }
  return "coalesce(json_agg(_pgrst_t), '[]')::text";
}

// The representation of written rows: the request's select over the returned rows.
Result<Statement, HttpError> representation(Builder& builder,
                                            const Relation& relation,
                                            const ParsedQuery& query,
                                            const std::string& prefix,
                                            const std::string& mutation,
                                            const WriteOptions& options) {
  // Marks the root path as used, so that its filters pass the check below, and supplies the order
  // of the returned rows.
  const NodeModifiers* root = builder.modifiers({});
  std::vector<std::string> inner;
  auto list = builder.selectList(relation, "t0", query.select, {}, inner);
  if (!list) {
    return fail(list.error());
  }
  // The root filters are left out on purpose, because the mutation has applied them already. After
  // an update that finds status = open and sets it to done, testing the returned rows for open
  // again would drop them all. Only conditions from inner embeds apply here, and they limit what
  // is returned, not what is written.
  auto where = builder.whereClause(relation, "t0", nullptr, inner);
  if (!where) {
    return fail(where.error());
  }
  auto order = builder.orderClause(relation, "t0", root);
  if (!order) {
    return fail(order.error());
  }
  if (auto used = builder.checkAllModifiersUsed(); !used) {
    return fail(used.error());
  }
  Statement statement;
  // The mutation must name its target t0, because RETURNING t0.* refers to it. The returned rows
  // are then read under the same alias, which lets the select list and order built for t0 fit
  // unchanged. `prefix` must already end so that another CTE can follow, either "WITH " or a
  // comma.
  statement.sql = prefix + "pgrst_source AS (" + mutation + " RETURNING t0.*) SELECT " +
                  (options.countExact ? "count(*)::text" : "NULL::text") +
                  " AS total, count(*)::bigint AS page, " + bodyExpression(options.single, false) +
                  " AS body FROM (SELECT " + *list + " FROM pgrst_source AS t0" + *where + *order +
                  ") AS _pgrst_t";
  statement.params = builder.takeParams();
  return statement;
}

// Last step shared by insert, update and delete. `mutation` must already be complete, with its
// parameters bound in `builder`. `prefix` is either empty or a WITH clause without a trailing
// comma.
Result<Statement, HttpError> finishWrite(Builder& builder,
                                         const Relation& relation,
                                         const ParsedQuery& query,
                                         const std::string& prefix,
                                         const std::string& mutation,
                                         const WriteOptions& options) {
  const NodeModifiers* root = builder.modifiers({});
  // The mutations have no place for a page, so the request is refused; ignoring the limit would
  // write more rows than were asked for.
  if (root != nullptr && (root->limit || root->offset)) {
    return fail(parseError("limit and offset are not supported when writing"));
  }
  if (options.returnRepresentation) {
    return representation(builder, relation, query, prefix.empty() ? "WITH " : prefix + ", ",
                          mutation, options);
  }
  // Embeds and their filters only shape a representation; check them all the same so a typo
  // is reported rather than ignored.
  // The plain statement does not use the select list, so its parameters are dropped again.
  const std::size_t mark = builder.paramCount();
  std::vector<std::string> inner;
  auto list = builder.selectList(relation, "t0", query.select, {}, inner);
  if (!list) {
    return fail(list.error());
  }
  if (auto used = builder.checkAllModifiersUsed(); !used) {
    return fail(used.error());
  }
  // The mutation was built before the mark was taken, so its placeholders keep their values.
  // PostgreSQL refuses a statement that is given more values than its text has placeholders.
  builder.dropParamsFrom(mark);
  Statement statement;
  statement.sql = prefix.empty() ? mutation : prefix + " " + mutation;
  statement.params = builder.takeParams();
  return statement;
}

// A statement that writes nothing and answers like an empty write.
Statement emptyWrite(const WriteOptions& options) {
  // Both shapes match what executeRestRequest expects: without a representation a statement that
  // gives no rows, otherwise one row with total, page and body. A single-object request then sees
  // a page of 0 and answers 406.
  if (!options.returnRepresentation) {
    return Statement{"SELECT 1 WHERE false", {}};
  }
  return Statement{std::string("SELECT ") + (options.countExact ? "'0'" : "NULL::text") +
                       " AS total, 0::bigint AS page, " +
                       (options.single ? "NULL::text" : "'[]'::text") + " AS body",
                   {}};
}

// Finds the columns to write, each once and in order of first appearance, since SQL does not allow
// a target column twice. The bodies {"a":1} and {"a":3,"b":2} together give a, b. A name that the
// relation lacks is an error.
Result<std::vector<const Column*>, HttpError> bodyColumns(
    const Relation& relation,
    const ParsedQuery& query,
    const std::vector<const nlohmann::json*>& rows) {
  std::vector<const Column*> columns;
  std::set<std::string> seen;
  const auto add = [&](const std::string& name) -> Result<void, HttpError> {
    const Column* column = relation.column(name);
    if (column == nullptr) {
      return fail(unknownBodyColumn(relation.name, name));
    }
    if (seen.insert(column->name).second) {
      columns.push_back(column);
    }
    return {};
  };
  // An explicit list replaces the keys of the body: keys outside it are not written and not even
  // checked against the relation.
  if (query.columns) {
    for (const auto& name : *query.columns) {
      if (auto added = add(name); !added) {
        return fail(added.error());
      }
    }
    return columns;
  }
  for (const auto* row : rows) {
    for (const auto& [name, value] : row->items()) {
      (void)value;
      if (auto added = add(name); !added) {
        return fail(added.error());
      }
    }
  }
  return columns;
}

// The value of each target column for a row read from the payload (pgrst_e.value, unpacked as
// pgrst_r). A key missing from a row is NULL, or with `missingDefault` the column's default;
// nullopt when that default is one only the DEFAULT keyword can give (identity, generated).
std::optional<std::vector<std::string>> insertCells(Builder& builder,
                                                    const std::vector<const nlohmann::json*>& rows,
                                                    const std::vector<const Column*>& targets,
                                                    bool missingDefault) {
  std::vector<std::string> cells;
  for (const auto* column : targets) {
    const std::string value = "pgrst_r." + quoteIdentifier(column->name);
    const bool everyRowHasIt = std::all_of(
        rows.begin(), rows.end(), [&](const nlohmann::json* row) { return row->contains(column->name); });
    // The value can be read directly when missing keys should be NULL, when no row lacks the key,
    // or when the column has no default to fall back on.
    if (!missingDefault || everyRowHasIt || !column->hasDefault) {
      cells.push_back(value);
    } else if (!column->defaultSql.empty()) {
      // The jsonb operator ? tests whether the key exists, so an explicit null in the body stays
      // NULL and only an absent key takes the default. For a status column with default 'open' the
      // cell reads CASE WHEN pgrst_e.value ? $2 THEN pgrst_r."status" ELSE ('open'::text) END.
      cells.push_back("CASE WHEN pgrst_e.value ? " + builder.param(column->name) + " THEN " +
                      value + " ELSE (" + column->defaultSql + ") END");
    } else {
      // Parameters added for earlier columns stay in the builder, and the caller has to drop them.
      return std::nullopt;
    }
  }
  return cells;
}

// VALUES rows that each read their cells from the payload by index and take DEFAULT for missing
// keys. Every cell re-reads the payload, so this serves only the rare insert that needs the
// DEFAULT keyword itself.
std::string valuesReadByIndex(const Relation& relation,
                              const std::vector<const nlohmann::json*>& rows,
                              const std::vector<const Column*>& targets,
                              bool bodyIsArray) {
  std::vector<std::string> values;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    // For the third row of an array the subquery is SELECT j -> 2 FROM pgrst_payload, because
    // jsonb arrays count from zero like the loop. A body that is one object is used whole. The
    // outer parentheses are needed to pick a field from the record.
    const std::string record =
        "(jsonb_populate_record(NULL::" + qualified(relation) + ", (SELECT j" +
        (bodyIsArray ? " -> " + std::to_string(index) : std::string()) + " FROM pgrst_payload)))";
    std::vector<std::string> cells;
    for (const auto* column : targets) {
      // DEFAULT is allowed in the VALUES rows of an INSERT but not in a SELECT list, which is why
      // this form exists beside the one-pass select.
      cells.push_back(rows[index]->contains(column->name)
                          ? record + "." + quoteIdentifier(column->name)
                          : std::string("DEFAULT"));
    }
    values.push_back("(" + joined(cells, ", ") + ")");
  }
  return "VALUES " + joined(values, ", ");
}

}  // namespace

// Puts a name in double quotes and doubles the quotes inside it, so we"ird becomes "we""ird" and
// cannot end the identifier early. Zero bytes are dropped, as PostgreSQL text cannot hold them.
std::string quoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') {
      out += "\"\"";
    } else if (c != '\0') {
      out.push_back(c);
    }
  }
  out += "\"";
  return out;
}

// Nests three selects: the innermost reads one page of rows, the middle one counts them and builds
// the JSON, and the outer one withholds a body that is over the limits. The check for unused
// modifiers has to follow selectList, which visits the embeds.
Result<Statement, HttpError> buildReadStatement(const SchemaCatalog& catalog,
                                                const Relation& relation,
                                                const ParsedQuery& query,
                                                const ReadOptions& options) {
  Builder builder(catalog, query);
  const std::string alias = Builder::kRootAlias;
  const NodeModifiers* root = builder.modifiers({});
  std::vector<std::string> inner;
  auto list = builder.selectList(relation, alias, query.select, {}, inner);
  if (!list) {
    return fail(list.error());
  }
  auto where = builder.whereClause(relation, alias, root, inner);
  if (!where) {
    return fail(where.error());
  }
  auto order = builder.orderClause(relation, alias, root);
  if (!order) {
    return fail(order.error());
  }
  if (auto used = builder.checkAllModifiersUsed(); !used) {
    return fail(used.error());
  }
  const std::string from = " FROM " + qualified(relation) + " AS " + alias + *where;
  // The count repeats the same FROM and WHERE without the page, so it covers the matches on all
  // pages. Its placeholders are those of the main query, and each value is still bound once.
  const std::string total = options.countExact ? "(SELECT count(*) FROM " + qualified(relation) +
                                                     " AS " + alias + *where + ")::text"
                                               : std::string("NULL::text");
  // One row past the limit is enough to know the answer is too long; no more is ever read. A
  // count without rows (HEAD) builds no body and keeps its every row.
  NodeModifiers page = root != nullptr ? *root : NodeModifiers{};
  if (!options.head) {
    const std::int64_t rowCeiling = options.limits.maxRows + 1;
    // With maxRows 1000, a request without a limit reads up to 1001 rows, a limit of 50 stays 50,
    // and a limit of 5000 becomes 1001.
    page.limit = page.limit ? std::min(*page.limit, rowCeiling) : rowCeiling;
  }
  const std::string maxRows = std::to_string(options.limits.maxRows);
  const std::string maxBytes = std::to_string(options.limits.maxBytes);
  Statement statement;
  // The body is sent only when both limits hold, but page and bytes come back either way, so
  // executeRestRequest can tell which limit was passed. A NULL body counts as 0 bytes and does not
  // trip the size test.
  statement.sql = "SELECT total, page, CASE WHEN page <= " + maxRows +
                  " AND coalesce(octet_length(body), 0) <= " + maxBytes +
                  " THEN body END AS body, octet_length(body)::bigint AS bytes FROM (SELECT " +
                  total + " AS total, count(*)::bigint AS page, " +
                  bodyExpression(options.single, options.head) + " AS body FROM (SELECT " + *list +
                  from + *order + Builder::pageClause(&page) + ") AS _pgrst_t) AS _pgrst_answer";
  statement.params = builder.takeParams();
  return statement;
}

// Accepts one object or an array of objects and writes them with a single INSERT. The values are
// not bound one by one: the whole body is one parameter that the database unpacks by column name
// and type. `rows` holds pointers into `body`, which must outlive the call.
Result<Statement, HttpError> buildInsertStatement(const SchemaCatalog& catalog,
                                                  const Relation& relation,
                                                  const ParsedQuery& query,
                                                  const nlohmann::json& body,
                                                  const WriteOptions& options,
                                                  std::string_view rawBody) {
  std::vector<const nlohmann::json*> rows;
  if (body.is_object()) {
    rows.push_back(&body);
  } else if (body.is_array()) {
    for (const auto& row : body) {
      if (!row.is_object()) {
        return fail(invalidBody("every element of the array must be a JSON object"));
      }
      rows.push_back(&row);
    }
  } else {
    return fail(invalidBody("expected a JSON object or an array of objects"));
  }
  if (rows.size() > kMaxInsertRows) {
    return fail(HttpError{413, "PGRST102", "Too many rows in one insert",
                          "At most " + std::to_string(kMaxInsertRows) + " rows are accepted", ""});
  }
  auto columns = bodyColumns(relation, query, rows);
  if (!columns) {
    return fail(columns.error());
  }
  // The columns were checked above, so a bad name in an explicit column list is reported even for
  // an empty array. The select list is checked here for the same reason, and then the answer is
  // that of an empty write.
  if (rows.empty()) {
    Builder builder(catalog, query);
    std::vector<std::string> inner;
    auto list = builder.selectList(relation, "t0", query.select, {}, inner);
    if (!list) {
      return fail(list.error());
    }
    return emptyWrite(options);
  }
  if (relation.columns.empty()) {
    return fail(invalidBody("the relation has no columns to write"));
  }

  Builder builder(catalog, query);
  std::vector<const Column*> targets = *columns;
  // True when no column is named, for example for the body {}. An INSERT with a VALUES list still
  // needs a target, so the first column stands in: two empty objects become VALUES (DEFAULT),
  // (DEFAULT), and the columns not named take their defaults anyway.
  const bool noColumns = targets.empty();
  if (noColumns) {
    targets.push_back(&relation.columns.front());  // every row takes all defaults
  }
  std::vector<std::string> names;
  for (const auto* column : targets) {
    names.push_back(quoteIdentifier(column->name));
  }
  std::string prefix;
  std::string source;
  if (noColumns) {
    std::vector<std::string> values(rows.size(), "(DEFAULT)");
    source = "VALUES " + joined(values, ", ");
  } else {
    // The body is bound once as jsonb (exact numbers) and read row by row in one pass.
    const std::string payload =
        builder.param(rawBody.empty() ? body.dump() : std::string(rawBody));
    prefix = "WITH pgrst_payload AS (SELECT " + payload + "::jsonb AS j)";
    // Taken after the payload was bound, so a fallback to valuesReadByIndex drops only the key
    // names added by insertCells and keeps $1, which both forms read.
    const std::size_t mark = builder.paramCount();
    auto cells = insertCells(builder, rows, targets, options.missingDefault);
    if (!cells) {
      builder.dropParamsFrom(mark);
    }
    // Each array element is unpacked into a record of the table's own row type, which converts the
    // values to the column types. A lone object is wrapped in an array so that one form serves
    // both. The ordinality keeps the rows in body order, so generated numbers follow the order the
    // client sent.
    source = cells ? "SELECT " + joined(*cells, ", ") +
                         " FROM pgrst_payload, jsonb_array_elements(" +
                         (body.is_array() ? "j" : "jsonb_build_array(j)") +
                         ") WITH ORDINALITY AS pgrst_e(value, ord), jsonb_populate_record(NULL::" +
                         qualified(relation) + ", pgrst_e.value) AS pgrst_r ORDER BY pgrst_e.ord"
                   : valuesReadByIndex(relation, rows, targets, body.is_array());
  }
  std::string mutation = "INSERT INTO " + qualified(relation) + " AS t0 (" + joined(names, ", ") +
                         ") " + source;

  if (options.resolution != Resolution::None) {
    std::vector<std::string> conflict;
    // The conflict columns come from the request or else from the primary key. Names from the
    // request are checked against the relation, while the key's names come from the catalogue
    // already. A view has no primary key, so an upsert into one must name the columns.
    if (query.onConflict) {
      for (const auto& name : *query.onConflict) {
        const Column* column = relation.column(name);
        if (column == nullptr) {
          return fail(unknownColumn(relation.name, name));
        }
        conflict.push_back(quoteIdentifier(column->name));
      }
    } else {
      for (const auto& name : relation.primaryKey) {
        conflict.push_back(quoteIdentifier(name));
      }
    }
    if (conflict.empty()) {
      return fail(
          HttpError{400, "PGRST100", "an upsert needs on_conflict or a primary key", "", ""});
    }
    mutation += " ON CONFLICT (" + joined(conflict, ", ") + ")";
    if (options.resolution == Resolution::IgnoreDuplicates || noColumns) {
      mutation += " DO NOTHING";
    } else {
      std::vector<std::string> sets;
      // Covers each written column, the conflict columns included, so the SET list is never empty.
      // A body with id and title gives SET "id" = EXCLUDED."id", "title" = EXCLUDED."title", where
      // EXCLUDED is the row that could not be inserted.
      for (const auto* column : targets) {
        sets.push_back(quoteIdentifier(column->name) + " = EXCLUDED." +
                       quoteIdentifier(column->name));
      }
      mutation += " DO UPDATE SET " + joined(sets, ", ");
    }
  }
  return finishWrite(builder, relation, query, prefix, mutation, options);
}

// Unpacks the body once into a record of the table's row type and assigns the chosen fields from
// it. The body is a single object, whose values go to all rows that the filters match.
Result<Statement, HttpError> buildUpdateStatement(const SchemaCatalog& catalog,
                                                  const Relation& relation,
                                                  const ParsedQuery& query,
                                                  const nlohmann::json& body,
                                                  const WriteOptions& options,
                                                  std::string_view rawBody) {
  if (!body.is_object()) {
    return fail(invalidBody("expected a JSON object"));
  }
  auto columns = bodyColumns(relation, query, {&body});
  if (!columns) {
    return fail(columns.error());
  }
  Builder builder(catalog, query);
  // SQL has no UPDATE with an empty SET list, so a body without columns is answered as a write
  // that touched nothing, once the select list has been checked.
  if (columns->empty()) {
    std::vector<std::string> inner;
    auto list = builder.selectList(relation, "t0", query.select, {}, inner);
    if (!list) {
      return fail(list.error());
    }
    return emptyWrite(options);
  }
  // Bound before the filters, so the body is $1 and the filter values start at $2.
  const std::string bodyParam = builder.param(rawBody.empty() ? body.dump() : std::string(rawBody));
  std::vector<std::string> sets;
  for (const auto* column : *columns) {
    // The left side must be the bare column name, as PostgreSQL does not accept a table alias
    // there. A column that an explicit list names but the body lacks is NULL in the record, and so
    // it is set to NULL.
    sets.push_back(quoteIdentifier(column->name) + " = (pgrst_body.r)." +
                   quoteIdentifier(column->name));
  }
  auto where = builder.whereClause(relation, "t0", builder.modifiers({}));
  if (!where) {
    return fail(where.error());
  }
  const std::string prefix =
      "WITH pgrst_body AS (SELECT jsonb_populate_record(NULL::" + qualified(relation) + ", " +
      bodyParam + "::jsonb) AS r)";
  // The pgrst_body CTE has exactly one row, so joining it does not multiply the target rows.
  const std::string mutation = "UPDATE " + qualified(relation) + " AS t0 SET " +
                               joined(sets, ", ") + " FROM pgrst_body" + *where;
  return finishWrite(builder, relation, query, prefix, mutation, options);
}

Result<Statement, HttpError> buildDeleteStatement(const SchemaCatalog& catalog,
                                                  const Relation& relation,
                                                  const ParsedQuery& query,
                                                  const WriteOptions& options) {
  Builder builder(catalog, query);
  auto where = builder.whereClause(relation, "t0", builder.modifiers({}));
  if (!where) {
    return fail(where.error());
  }
  // The alias t0 matches the filters built above and the RETURNING t0.* that a representation
  // adds. There is no payload to bind, so the prefix is empty and finishWrite starts the WITH
  // clause itself when it needs one.
  const std::string mutation = "DELETE FROM " + qualified(relation) + " AS t0" + *where;
  return finishWrite(builder, relation, query, "", mutation, options);
}

// Picks the one overload whose arguments fit the given names and calls it with named arguments.
// The types come from the catalogue, and the argument object is bound as one JSON parameter.
// Values play no part in the choice, so overloads that differ only in types are reported as
// ambiguous.
Result<RpcStatement, HttpError> buildRpcStatement(const SchemaCatalog& catalog,
                                                  std::string_view functionName,
                                                  const nlohmann::json& arguments,
                                                  bool single,
                                                  std::string_view rawArguments) {
  if (!arguments.is_object()) {
    return fail(invalidBody("the arguments of a function call must be a JSON object"));
  }
  std::vector<std::string> given;
  for (const auto& [name, value] : arguments.items()) {
    (void)value;
    given.push_back(name);
  }
  std::vector<const Function*> matches;
  const auto [begin, end] = catalog.functions.equal_range(functionName);
  for (auto it = begin; it != end; ++it) {
    const Function& fn = it->second;
    // With three arguments of which one has a default, the first two are required. An overload
    // fits when it knows each given name and each required name is given.
    const std::size_t required = fn.arguments.size() - fn.argumentsWithDefaults;
    bool fits = true;
    for (const auto& name : given) {
      fits = fits && std::any_of(fn.arguments.begin(), fn.arguments.end(),
                                 [&](const FunctionArgument& a) { return a.name == name; });
    }
    for (std::size_t i = 0; i < required && fits; ++i) {
      fits = arguments.contains(fn.arguments[i].name);
    }
    if (fits) {
      matches.push_back(&fn);
    }
  }
  if (matches.empty()) {
    return fail(HttpError{
        404, "PGRST202",
        "Could not find the function public." + std::string(functionName) + "(" +
            joined(given, ", ") + ") in the schema cache",
        "Searched for the function public." + std::string(functionName) +
            (given.empty() ? " without parameters" : " with parameters " + joined(given, ", ")) +
            ", but no matches were found in the schema cache.",
        ""});
  }
  if (matches.size() > 1) {
    return fail(HttpError{300, "PGRST203",
                          "Could not choose the best candidate function between overloads of "
                          "public." +
                              std::string(functionName),
                          "", "Call the function with arguments that match only one overload"});
  }
  const Function& fn = *matches.front();
  PgParams params;
  std::string from;
  std::vector<std::string> callArgs;
  std::vector<std::string> recordColumns;
  for (const auto& argument : fn.arguments) {
    // An argument left out of the body must also stay out of the call, because passing NULL would
    // override its default.
    if (!arguments.contains(argument.name)) {
      continue;
    }
    const std::string name = quoteIdentifier(argument.name);
    recordColumns.push_back(name + " " + argument.type);
    callArgs.push_back(name + " := _pgrst_args." + name);
  }
  const std::string call =
      "\"public\"." + quoteIdentifier(fn.name) + "(" + joined(callArgs, ", ") + ") AS _pgrst_r";
  if (recordColumns.empty()) {
    from = call;
  } else {
    params.emplace_back(rawArguments.empty() ? arguments.dump() : std::string(rawArguments));
    // The function call can read _pgrst_args because a function in FROM may refer to the items
    // before it. For one uuid argument the clause is json_to_record($1::json) AS
    // _pgrst_args("task_id" uuid), followed by the call with "task_id" := _pgrst_args."task_id".
    from = "json_to_record($1::json) AS _pgrst_args(" + joined(recordColumns, ", ") + "), " + call;
  }
  std::string body;
  // The call stands in FROM, so the function runs even though a void result adds nothing to the
  // body.
  if (fn.returnsVoid) {
    body = "NULL::text";
  } else if (fn.returnsSet && !single) {
    body = "coalesce(json_agg(_pgrst_r), '[]')::text";
  } else {
    // A function that returns no set gives one row, and its value is unwrapped from the array. For
    // a set with a single object requested, any other count leaves the body NULL, and
    // executeRestRequest refuses it by the page count.
    body = "CASE WHEN count(*) = 1 THEN (json_agg(_pgrst_r) -> 0)::text END";
  }
  RpcStatement rpc;
  rpc.statement.sql = "SELECT " + body + " AS body, count(*)::bigint AS page FROM " + from;
  rpc.statement.params = std::move(params);
  // Points into the catalogue's function map, so it may be used only while the catalogue exists.
  rpc.function = &fn;
  return rpc;
}

}  // namespace veltumo::rest
