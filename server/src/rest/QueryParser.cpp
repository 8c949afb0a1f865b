/*
 * Turns a raw query string into a ParsedQuery without consulting the schema. parseQueryString
 * bounds and decodes the text, then picks a parser by each parameter's key: select list, column
 * list, logic group, order, count or plain filter. The list parsers read through Cursor, a
 * forward-only reader over a string_view, while logic groups pass one position by reference
 * through mutually recursive functions. Failures travel back as HttpError values, and the first
 * one ends the parse. Modifiers are gathered per embedding path, so parameters aimed at the same
 * relation build up one entry.
 */
#include "rest/QueryParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "http/HttpRequest.h"
#include "rest/RestErrors.h"

namespace veltumo::rest {
namespace {

// Cuts client text to 80 bytes before it goes into an error message, so a long query is not echoed
// back whole.
std::string shown(std::string_view text) {
  constexpr std::size_t kShown = 80;
  if (text.size() <= kShown) {
    return std::string(text);
  }
  return std::string(text.substr(0, kShown)) + "...";
}

// Decides where a bare name ends. Bytes from 0x80 up count as name characters, so UTF-8 letters
// work without quotes, while '.', ',', '(' and ':' stop the name and stay unread for the caller.
// The cast matters because std::isalnum is undefined for the negative values a signed char gives
// such bytes.
bool isNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// Reads text that may be a double-quoted name ("a ""b""" or "a \"b\"") or a bare name.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  // Gives '\0' at the end of the text, so callers can compare with a delimiter without testing
  // atEnd first.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  bool startsWith(std::string_view s) const { return text_.substr(pos_).substr(0, s.size()) == s; }
  // Clamped to the end of the text: substr throws when its start lies beyond the size, so
  // startsWith and rest depend on pos_ never passing it.
  void advance(std::size_t n = 1) { pos_ = std::min(text_.size(), pos_ + n); }
  std::size_t pos() const { return pos_; }
  std::string_view rest() const { return text_.substr(pos_); }

  void skipSpaces() {
    while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  // A bare or quoted identifier; empty when none is here.
  Result<std::string, HttpError> name() {
    if (peek() == '"') {
      return quoted();
    }
    const std::size_t start = pos_;
    while (!atEnd() && isNameChar(text_[pos_])) {
      ++pos_;
    }
    // Finding no name characters is a success with an empty string, which lets the caller word the
    // error for its own parameter.
    return std::string(text_.substr(start, pos_ - start));
  }

  // A double-quoted string; backslash escapes the next character, "" is one quote.
  Result<std::string, HttpError> quoted() {
    std::string out;
    // The quote is skipped without being looked at, so callers must have seen it with peek first.
    advance();  // opening quote
    while (!atEnd()) {
      const char c = text_[pos_++];
      // A backslash that is the very last character has nothing to escape. It is kept as an
      // ordinary character, and the loop then ends in the unterminated error.
      if (c == '\\' && !atEnd()) {
        out.push_back(text_[pos_++]);
      } else if (c == '"') {
        if (peek() == '"') {
          out.push_back('"');
          ++pos_;
        } else {
          return out;
        }
      } else {
        out.push_back(c);
      }
    }
    return fail(parseError("unterminated double quote", shown(text_)));
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

HttpError selectError(std::string_view text, std::size_t pos, const std::string& what) {
  return parseError("\"failed to parse select parameter (" + shown(text) + ")\"",
                    what + " at position " + std::to_string(pos));
}

// Reads one comma-separated level of a select list and calls itself for the list inside an embed's
// parentheses. depth is 0 at the top level. count is shared by reference across the whole tree, so
// kMaxSelectItems bounds all levels together and not each list separately. text is the full
// parameter and serves only the error messages.
Result<std::vector<SelectItem>, HttpError> parseSelectList(Cursor& cur,
                                                           std::string_view text,
                                                           std::size_t depth,
                                                           std::size_t& count) {
  std::vector<SelectItem> items;
  while (true) {
    cur.skipSpaces();
    if (++count > kMaxSelectItems) {
      return fail(selectError(text, cur.pos(), "too many select items"));
    }
    SelectItem item;
    if (cur.peek() == '*') {
      cur.advance();
      item.kind = SelectItem::Kind::Star;
      items.push_back(std::move(item));
    } else {
      if (cur.startsWith("...")) {
        return fail(selectError(text, cur.pos(), "spread embedding is not supported"));
      }
      auto name = cur.name();
      if (!name) {
        return fail(name.error());
      }
      if (name->empty()) {
        return fail(selectError(text, cur.pos(), "expected a column or relation name"));
      }
      item.name = std::move(*name);
      cur.skipSpaces();
      // Must come before the single ':' test, which would otherwise report a cast such as
      // `id::text` as an alias.
      if (cur.startsWith("::")) {
        return fail(selectError(text, cur.pos(), "casts are not supported"));
      }
      if (cur.peek() == ':') {
        return fail(selectError(text, cur.pos(), "aliases are not supported"));
      }
      if (cur.startsWith("->")) {
        return fail(selectError(text, cur.pos(), "JSON paths are not supported"));
      }
      // Hints pile up in the order written: `items!fk!inner(id)` stores fk and inner. Their
      // meaning is not checked here.
      while (cur.peek() == '!') {
        cur.advance();
        auto hint = cur.name();
        if (!hint) {
          return fail(hint.error());
        }
        if (hint->empty()) {
          return fail(selectError(text, cur.pos(), "expected an embedding hint after '!'"));
        }
        item.hints.push_back(std::move(*hint));
        cur.skipSpaces();
      }
      if (cur.peek() == '(') {
        // Tested before the recursive call, so the limit also bounds the call stack. With a limit
        // of 3, `a(b(c(id)))` passes, with c opened at depth 2, while a fourth embed inside c
        // would make depth + 1 equal 4 and is refused.
        if (depth + 1 > kMaxEmbedDepth) {
          return fail(selectError(text, cur.pos(),
                                  "embedding is nested more than " +
                                      std::to_string(kMaxEmbedDepth) + " levels deep"));
        }
        cur.advance();
        cur.skipSpaces();
        item.kind = SelectItem::Kind::Embed;
        if (cur.peek() == ')') {
          // `rel()` embeds nothing of the relation; PostgREST allows it for filtering.
        } else {
          auto children = parseSelectList(cur, text, depth + 1, count);
          if (!children) {
            return fail(children.error());
          }
          item.children = std::move(*children);
        }
        cur.skipSpaces();
        if (cur.peek() != ')') {
          return fail(selectError(text, cur.pos(), "expected ')'"));
        }
        cur.advance();
      } else if (!item.hints.empty()) {
        // Hints make sense only on an embed, so `name!inner` without parentheses is refused
        // instead of being read as a plain column.
        return fail(selectError(text, cur.pos(), "a hint needs an embedded relation"));
      } else {
        item.kind = SelectItem::Kind::Column;
      }
      items.push_back(std::move(item));
    }
    cur.skipSpaces();
    if (cur.peek() == ',') {
      cur.advance();
      continue;
    }
    // A character other than ',' ends this level without an error and stays unread. The recursive
    // caller expects ')' there, and parseSelect expects the end of the text.
    return items;
  }
}

// The closed set of operators parseFilter accepts. The comparison is exact, so `EQ` is refused,
// and Condition::op can hold nothing outside this list.
constexpr std::array<std::string_view, 16> kOperators = {
    "eq",    "neq",    "gt", "gte", "lt",         "lte", "like", "ilike",
    "match", "imatch", "in", "is",  "isdistinct", "cs",  "cd",   "ov"};

HttpError filterError(std::string_view text, const std::string& details = "") {
  return parseError("\"failed to parse filter (" + shown(text) + ")\"", details);
}

std::string toLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// `(a,"b,c",d)` → a | b,c | d
Result<std::vector<std::string>, HttpError> parseInList(std::string_view text,
                                                        std::string_view whole) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
    return fail(filterError(whole, "the values of in must be written as (a,b,c)"));
  }
  std::vector<std::string> values;
  Cursor cur(text.substr(1, text.size() - 2));
  // Only `()` gives an empty list. The test stands before the loop, so a trailing comma still adds
  // a value: `(a,)` yields a and an empty string.
  if (cur.atEnd()) {
    return values;
  }
  while (true) {
    if (values.size() >= kMaxListValues) {
      return fail(filterError(whole, "too many values in the list"));
    }
    std::string value;
    if (cur.peek() == '"') {
      auto quoted = cur.quoted();
      if (!quoted) {
        return fail(quoted.error());
      }
      value = std::move(*quoted);
    } else {
      // An unquoted value runs to the next comma and keeps its spaces and any other characters. A
      // value that contains a comma therefore needs quotes.
      while (!cur.atEnd() && cur.peek() != ',') {
        value.push_back(cur.peek());
        cur.advance();
      }
    }
    values.push_back(std::move(value));
    if (cur.atEnd()) {
      return values;
    }
    if (cur.peek() != ',') {
      return fail(filterError(whole, "expected ',' between the values of in"));
    }
    cur.advance();
  }
}

// Reads one value inside a logic group: up to the next ',' or ')' that is neither inside
// parentheses nor inside double quotes.
Result<std::string_view, HttpError> groupValueSpan(std::string_view text,
                                                   std::size_t& pos,
                                                   std::string_view whole) {
  // Leaves pos on the delimiter, which parseGroupBody then examines. For `in.(1,2),b.eq.3` the
  // comma between 1 and 2 lies inside parentheses, so the span is `in.(1,2)` and pos rests on the
  // comma before b.
  const std::size_t start = pos;
  int parens = 0;
  bool inQuotes = false;
  while (pos < text.size()) {
    const char c = text[pos];
    if (inQuotes) {
      // Skips the escaped character so that `\"` does not close the quotes. If the backslash is
      // the last character, pos ends up past the text, but inQuotes is still true then and the
      // check after the loop fails before substr is reached.
      if (c == '\\') {
        ++pos;
      } else if (c == '"') {
        inQuotes = false;
      }
    } else if (c == '"') {
      inQuotes = true;
    } else if (c == '(') {
      if (++parens > static_cast<int>(kMaxNestingDepth)) {
        return fail(filterError(whole, "nested too deeply"));
      }
    } else if (c == ')') {
      if (parens == 0) {
        break;
      }
      --parens;
    } else if (c == ',' && parens == 0) {
      break;
    }
    ++pos;
  }
  if (inQuotes || parens != 0) {
    return fail(filterError(whole, "unbalanced quotes or parentheses"));
  }
  return text.substr(start, pos - start);
}

Result<Condition, HttpError> parseGroupBody(bool isOr,
                                            bool negated,
                                            std::string_view text,
                                            std::size_t& pos,
                                            std::size_t depth,
                                            std::string_view whole);

// One member of a logic group: `col.op.value`, `not.col.op.value`, `or(...)`, `not.and(...)`.
Result<Condition, HttpError> parseGroupMember(std::string_view text,
                                              std::size_t& pos,
                                              std::size_t depth,
                                              std::string_view whole) {
  bool negated = false;
  // This `not.` stands before the column or the group. One written after the column, as in
  // `a.not.eq.5`, is left for parseFilter.
  if (text.substr(pos).substr(0, 4) == "not.") {
    negated = true;
    pos += 4;
  }
  const std::string_view rest = text.substr(pos);
  for (const bool isOr : {true, false}) {
    // The parenthesis is part of the match, so a column that is itself named `or` can still be
    // used, as in `or.eq.1`.
    const std::string_view head = isOr ? "or(" : "and(";
    if (rest.substr(0, head.size()) == head) {
      if (depth + 1 > kMaxNestingDepth) {
        return fail(filterError(whole, "logic groups are nested too deeply"));
      }
      pos += head.size() - 1;  // stay on '('
      return parseGroupBody(isOr, negated, text, pos, depth + 1, whole);
    }
  }
  Cursor cur(rest);
  auto column = cur.name();
  if (!column) {
    return fail(column.error());
  }
  if (column->empty() || cur.peek() != '.') {
    return fail(filterError(whole, "expected column.operator.value inside the group"));
  }
  cur.advance();
  // The cursor started at pos, not at the beginning of text, so its position is an offset to add.
  // Afterwards pos stands on the first character of the operator.
  pos += cur.pos();
  auto span = groupValueSpan(text, pos, whole);
  if (!span) {
    return fail(span.error());
  }
  std::string_view opAndValue = *span;
  // A whole quoted value (`name.eq."a,b"`) loses its quotes.
  std::string unquoted;
  // Quotes are removed only when they enclose the entire operand. `in.("a","b")` starts with '('
  // and keeps its quotes for parseInList, and `"a"b"` stays as written because the quoted string
  // ends before the operand does.
  const auto dot = opAndValue.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view value = opAndValue.substr(dot + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      Cursor q(value);
      auto inner = q.quoted();
      if (inner && q.atEnd()) {
        unquoted = std::string(opAndValue.substr(0, dot + 1)) + *inner;
        // opAndValue now points into unquoted, which is why that string is declared outside these
        // blocks: it has to live until parseFilter has copied what it keeps.
        opAndValue = unquoted;
      }
    }
  }
  auto condition = parseFilter(*column, opAndValue);
  if (!condition) {
    return fail(condition.error());
  }
  if (negated) {
    // Flips the flag instead of setting it, because parseFilter may already have negated the
    // condition: `not.a.not.eq.5` ends up as plain a = 5.
    condition->negated = !condition->negated;
  }
  return condition;
}

// Expects pos on the opening parenthesis and leaves it just past the closing one. An empty group
// `()` is refused, since parseGroupMember finds no column name in it. kMaxListValues limits the
// direct members of each group, while depth limits how far groups nest.
Result<Condition, HttpError> parseGroupBody(bool isOr,
                                            bool negated,
                                            std::string_view text,
                                            std::size_t& pos,
                                            std::size_t depth,
                                            std::string_view whole) {
  if (pos >= text.size() || text[pos] != '(') {
    return fail(filterError(whole, "a logic group must be written as (a,b)"));
  }
  ++pos;
  Condition group;
  group.kind = isOr ? Condition::Kind::Or : Condition::Kind::And;
  group.negated = negated;
  while (true) {
    if (group.children.size() >= kMaxListValues) {
      return fail(filterError(whole, "too many conditions in the group"));
    }
    auto member = parseGroupMember(text, pos, depth, whole);
    if (!member) {
      return fail(member.error());
    }
    group.children.push_back(std::move(*member));
    if (pos >= text.size()) {
      return fail(filterError(whole, "expected ')' at the end of the group"));
    }
    if (text[pos] == ',') {
      ++pos;
      continue;
    }
    if (text[pos] == ')') {
      ++pos;
      return group;
    }
    // Reached only after a nested group, as in `(or(a.eq.1,b.eq.2)x)`. A plain condition always
    // stops on ',', on ')' or at the end of the text.
    return fail(filterError(whole, "expected ',' or ')' in the group"));
  }
}

Result<std::int64_t, HttpError> parseCount(std::string_view name, std::string_view text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Each test catches a different input: `10x` leaves ptr short of the end, a number too large for
  // 64 bits sets ec, and `-1` parses but is negative.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0) {
    return fail(
        parseError("\"failed to parse " + std::string(name) + " parameter (" + shown(text) + ")\"",
                   "expected a whole number of 0 or more"));
  }
  return value;
}

// Splits at every dot and keeps empty parts, so `a..b` gives a, an empty string and b;
// parseQueryString refuses such keys. For the last part dot is npos, and substr cuts the oversized
// length to what remains.
std::vector<std::string> splitKey(std::string_view key) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = key.find('.', start);
    parts.emplace_back(key.substr(start, dot - start));
    if (dot == std::string_view::npos) {
      return parts;
    }
    start = dot + 1;
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> splitQueryString(std::string_view raw) {
  return decodeQueryParams(raw);
}

Result<std::vector<SelectItem>, HttpError> parseSelect(std::string_view text) {
  Cursor cur(text);
  cur.skipSpaces();
  // An empty or blank select means the same as none at all: every column, as a single Star item.
  if (cur.atEnd()) {
    return std::vector<SelectItem>{SelectItem{SelectItem::Kind::Star, "", {}, {}}};
  }
  std::size_t count = 0;
  auto items = parseSelectList(cur, text, 0, count);
  if (!items) {
    return fail(items.error());
  }
  cur.skipSpaces();
  // The list parser stops quietly at characters it does not know, so leftovers such as the ')' in
  // `id)` have to be refused here.
  if (!cur.atEnd()) {
    return fail(selectError(text, cur.pos(), "unexpected '" + std::string(1, cur.peek()) + "'"));
  }
  return items;
}

Result<Condition, HttpError> parseFilter(std::string_view column, std::string_view text) {
  Condition condition;
  condition.column = std::string(column);
  std::string_view rest = text;
  if (rest.substr(0, 4) == "not.") {
    condition.negated = true;
    rest.remove_prefix(4);
  }
  // Only the first dot separates operator and operand, so `eq.1.5` compares with 1.5. An empty
  // operand is allowed, and `eq.` compares with an empty string.
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos) {
    return fail(filterError(text, "expected operator.value"));
  }
  const std::string_view op = rest.substr(0, dot);
  const std::string_view value = rest.substr(dot + 1);
  if (std::find(kOperators.begin(), kOperators.end(), op) == kOperators.end()) {
    return fail(filterError(text, "unknown or unsupported operator '" + shown(op) + "'"));
  }
  condition.op = std::string(op);
  if (op == "in") {
    auto values = parseInList(value, text);
    if (!values) {
      return fail(values.error());
    }
    condition.values = std::move(*values);
  } else if (op == "is") {
    // Lowercased so that `is.NULL` and `is.null` produce the same stored value; whoever reads the
    // condition meets only these five spellings.
    const std::string lowered = toLower(value);
    if (lowered != "null" && lowered != "not_null" && lowered != "true" && lowered != "false" &&
        lowered != "unknown") {
      return fail(filterError(text, "is takes null, not_null, true, false or unknown"));
    }
    condition.value = lowered;
  } else {
    condition.value = std::string(value);
  }
  return condition;
}

Result<Condition, HttpError> parseLogicGroup(bool isOr, bool negated, std::string_view text) {
  std::size_t pos = 0;
  // The outermost group counts as depth 1, so kMaxNestingDepth includes it.
  auto group = parseGroupBody(isOr, negated, text, pos, 1, text);
  if (!group) {
    return fail(group.error());
  }
  if (pos != text.size()) {
    return fail(filterError(text, "unexpected text after the group"));
  }
  return group;
}

Result<std::vector<OrderTerm>, HttpError> parseOrder(std::string_view text) {
  std::vector<OrderTerm> terms;
  Cursor cur(text);
  while (true) {
    if (terms.size() >= kMaxSelectItems) {
      return fail(parseError("\"failed to parse order (" + shown(text) + ")\"", "too many terms"));
    }
    cur.skipSpaces();
    auto column = cur.name();
    if (!column) {
      return fail(column.error());
    }
    // The '(' test refuses ordering by a column of an embedded relation written as `rel(col)`; the
    // key form `rel.order=col` does that instead.
    if (column->empty() || cur.peek() == '(') {
      return fail(parseError("\"failed to parse order (" + shown(text) + ")\"",
                             "expected column[.asc|.desc][.nullsfirst|.nullslast]"));
    }
    OrderTerm term;
    term.column = std::move(*column);
    bool sawDirection = false;
    bool sawNulls = false;
    // A dot ends a bare name, so `position.desc.nullslast` is read as a column and two modifiers.
    // The direction may appear once and must precede the nulls rule, which may also appear once. A
    // modifier that fails to parse becomes an empty word and ends in the error branch.
    while (cur.peek() == '.') {
      cur.advance();
      auto word = cur.name();
      const std::string w = word ? *word : std::string();
      if (!sawDirection && !sawNulls && (w == "asc" || w == "desc")) {
        term.descending = w == "desc";
        sawDirection = true;
      } else if (!sawNulls && (w == "nullsfirst" || w == "nullslast")) {
        term.nulls = w == "nullsfirst" ? NullsOrder::First : NullsOrder::Last;
        sawNulls = true;
      } else {
        return fail(parseError("\"failed to parse order (" + shown(text) + ")\"",
                               "unknown order modifier '" + shown(w) + "'"));
      }
    }
    terms.push_back(std::move(term));
    cur.skipSpaces();
    if (cur.atEnd()) {
      return terms;
    }
    if (cur.peek() != ',') {
      return fail(parseError("\"failed to parse order (" + shown(text) + ")\"",
                             "expected ',' between order terms"));
    }
    cur.advance();
  }
}

Result<std::vector<std::string>, HttpError> parseColumnList(std::string_view text) {
  std::vector<std::string> columns;
  Cursor cur(text);
  while (true) {
    if (columns.size() >= kMaxSelectItems) {
      return fail(parseError("\"failed to parse columns parameter (" + shown(text) + ")\"",
                             "too many columns"));
    }
    cur.skipSpaces();
    auto column = cur.name();
    if (!column) {
      return fail(column.error());
    }
    // Refuses an empty parameter as well as a doubled or trailing comma, since each of them leaves
    // a position without a name.
    if (column->empty()) {
      return fail(parseError("\"failed to parse columns parameter (" + shown(text) + ")\"",
                             "expected a column name"));
    }
    columns.push_back(std::move(*column));
    cur.skipSpaces();
    if (cur.atEnd()) {
      return columns;
    }
    if (cur.peek() != ',') {
      return fail(parseError("\"failed to parse columns parameter (" + shown(text) + ")\"",
                             "expected ',' between columns"));
    }
    cur.advance();
  }
}

Result<ParsedQuery, HttpError> parseQueryString(std::string_view raw) {
  // The length is checked before decoding, so an oversized string costs no further work.
  if (raw.size() > kMaxQueryLength) {
    return fail(parseError("the query string is too long"));
  }
  const auto pairs = splitQueryString(raw);
  if (pairs.size() > kMaxQueryParams) {
    return fail(parseError("the query string has too many parameters"));
  }
  // Runs over all pairs before the first one is interpreted, so no parser below meets a NUL in the
  // text.
  for (const auto& [key, value] : pairs) {
    if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
      return fail(parseError("\"failed to parse parameter (" + shown(key) + ")\"",
                             "a NUL character (%00) is not allowed in the query string"));
    }
  }
  ParsedQuery query;
  bool sawSelect = false;
  for (const auto& [key, value] : pairs) {
    if (key == "select") {
      if (sawSelect) {
        return fail(parseError("select is given more than once"));
      }
      sawSelect = true;
      auto select = parseSelect(value);
      if (!select) {
        return fail(select.error());
      }
      query.select = std::move(*select);
      continue;
    }
    // Assignment replaces an earlier list, so a repeated `columns` or `on_conflict` keeps the last
    // one given.
    if (key == "columns" || key == "on_conflict") {
      auto columns = parseColumnList(value);
      if (!columns) {
        return fail(columns.error());
      }
      (key == "columns" ? query.columns : query.onConflict) = std::move(*columns);
      continue;
    }
    std::vector<std::string> parts = splitKey(key);
    // Has to be a copy, because pop_back destroys the string that back() refers to. For
    // `items.order` this leaves order as the last word and the path {items}; a key without dots
    // leaves an empty path, meaning the top-level relation.
    const std::string last = parts.back();
    parts.pop_back();
    if (last.empty() ||
        std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); })) {
      return fail(parseError("\"failed to parse parameter (" + shown(key) + ")\""));
    }
    if (parts.size() > kMaxEmbedDepth) {
      return fail(parseError("\"failed to parse parameter (" + shown(key) + ")\"",
                             "the embedding path is too long"));
    }
    if (last == "or" || last == "and") {
      bool negated = false;
      // In `items.not.or` the word not belongs to the operator, so it is removed before parts is
      // used as the path {items}.
      if (!parts.empty() && parts.back() == "not") {
        negated = true;
        parts.pop_back();
      }
      auto group = parseLogicGroup(last == "or", negated, value);
      if (!group) {
        return fail(group.error());
      }
      query.modifiers[parts].filters.push_back(std::move(*group));
    } else if (last == "order") {
      auto order = parseOrder(value);
      if (!order) {
        return fail(order.error());
      }
      auto& target = query.modifiers[parts].order;
      // Appended, so repeated order parameters act as one longer list in the sequence given.
      // Filters add up the same way, whereas a repeated limit or offset overwrites the earlier
      // number.
      target.insert(target.end(), order->begin(), order->end());
    } else if (last == "limit" || last == "offset") {
      auto count = parseCount(last, value);
      if (!count) {
        return fail(count.error());
      }
      (last == "limit" ? query.modifiers[parts].limit : query.modifiers[parts].offset) = *count;
    } else {
      // Every other last word is taken as a column name, and whether such a column exists is not
      // decided here.
      auto filter = parseFilter(last, value);
      if (!filter) {
        return fail(filter.error());
      }
      query.modifiers[parts].filters.push_back(std::move(*filter));
    }
  }
  if (!sawSelect) {
    query.select.push_back(SelectItem{SelectItem::Kind::Star, "", {}, {}});
  }
  return query;
}

}  // namespace veltumo::rest
