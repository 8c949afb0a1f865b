/*
 * Checks parseQueryString against tables of query strings to accept and to refuse, then against
 * oversized input and a value full of SQL. The render overloads call each other down the parsed
 * tree and give one line of text, so an accepted case is a comparison of two strings. Refusals are
 * judged by status, and the malformed ones also by code and message. The last test skips render
 * and reads the parsed filter directly.
 */
#include "rest/QueryParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace veltumo::rest {
namespace {

// A compact rendering of what the parser understood, so each case states its expectation on
// one line: select items, then per node its filters, order and paging.
std::string render(const std::vector<SelectItem>& items);

// Needs the list overload declared first, because an embed renders its children through it, and
// that one calls back here for each item.
std::string render(const SelectItem& item) {
  switch (item.kind) {
    case SelectItem::Kind::Star:
      return "*";
    case SelectItem::Kind::Column:
      return item.name;
    case SelectItem::Kind::Embed: {
      std::string out = item.name;
      // Each hint gets its own mark: categories with the hint inner and the child name gives
      // categories!inner(name).
      for (const auto& hint : item.hints) {
        out += "!" + hint;
      }
      return out + "(" + render(item.children) + ")";
    }
  }
  return "?";
}

// An empty list gives empty text, so the star expected for an empty query has to come from the
// parser.
std::string render(const std::vector<SelectItem>& items) {
  std::string out;
  for (const auto& item : items) {
    out += (out.empty() ? "" : ",") + render(item);
  }
  return out;
}

// Groups print as or[...] or and[...] with semicolons between children, and a comparison puts its
// value in angle brackets, so an empty value still shows as <>. Negation goes in front of either
// form: not.d.gt.4 becomes not d gt <4>.
std::string render(const Condition& c) {
  std::string out = c.negated ? "not " : "";
  if (c.kind != Condition::Kind::Compare) {
    out += c.kind == Condition::Kind::Or ? "or[" : "and[";
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      out += (i ? ";" : "") + render(c.children[i]);
    }
    return out + "]";
  }
  out += c.column + " " + c.op + " ";
  // The in operator keeps its operands in values instead of value. The bar between them shows
  // where one ends: {a,b|c)d|plain} is three values, the first with a comma of its own.
  if (c.op == "in") {
    out += "{";
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      out += (i ? "|" : "") + c.values[i];
    }
    return out + "}";
  }
  return out + "<" + c.value + ">";
}

std::string render(const ParsedQuery& q) {
  std::string out = "select " + render(q.select);
  // modifiers is keyed by embed path. The empty path is the root and prints as @: while the path
  // to study_cycle_items prints as @study_cycle_items/: before its own filters, order and paging.
  for (const auto& [path, mods] : q.modifiers) {
    std::string name;
    for (const auto& part : path) {
      name += part + "/";
    }
    out += " @" + name + ":";
    for (const auto& f : mods.filters) {
      out += " " + render(f);
    }
    for (const auto& o : mods.order) {
      out += " order " + o.column + (o.descending ? " desc" : " asc");
      // Printed only when the request named a placement: position.desc.nullslast gets the suffix,
      // created_at.asc does not.
      if (o.nulls != NullsOrder::Default) {
        out += o.nulls == NullsOrder::First ? " nullsfirst" : " nullslast";
      }
    }
    // Tests whether a limit was given, not its size, so a limit of 0 would still be printed.
    if (mods.limit) {
      out += " limit " + std::to_string(*mods.limit);
    }
    if (mods.offset) {
      out += " offset " + std::to_string(*mods.offset);
    }
  }
  // A query without the columns parameter leaves this unset and adds nothing to the text.
  if (q.columns) {
    out += " columns";
    for (const auto& c : *q.columns) {
      out += " " + c;
    }
  }
  return out;
}

// understood is compared with the whole rendered line, so an extra filter fails a case just as a
// missing one does.
struct GoodCase {
  const char* query;
  const char* understood;
};

// Query strings exactly as the client library writes them, and a few more of the grammar.
const GoodCase kGoodCases[] = {
    {"", "select *"},
    {"select=*&limit=1", "select * @: limit 1"},
    {"select=*&user_id=eq.11111111-1111-4111-8111-111111111111&order=created_at.asc",
     "select * @: user_id eq <11111111-1111-4111-8111-111111111111> order created_at asc"},
    {"select=id%2Ctitle%2Ccategories%28name%2Ccolor%29", "select id,title,categories(name,color)"},
    {"select=*%2Cstudy_cycle_items%28*%29&order=created_at.desc",
     "select *,study_cycle_items(*) @: order created_at desc"},
    {"id=eq.t9&user_id=eq.u1&select=id", "select id @: id eq <t9> user_id eq <u1>"},
    {"select=id&order=day_of_week.asc,position.asc,created_at.asc",
     "select id @: order day_of_week asc order position asc order created_at asc"},
    {"select=*&started_at=gte.2025-01-06T00%3A00%3A00.000Z&started_at=lte.2025-01-12T23%3A59%3A00."
     "000Z",
     "select * @: started_at gte <2025-01-06T00:00:00.000Z> started_at lte "
     "<2025-01-12T23:59:00.000Z>"},
    {"started_at=gte.2025-01-06T00%3A00%3A00%2B02%3A00",
     "select * @: started_at gte <2025-01-06T00:00:00+02:00>"},
    {"note=eq.a+b", "select * @: note eq <a b>"},
    {"is_completed=is.true&category_id=is.null&x=not.is.NULL",
     "select * @: is_completed is <true> category_id is <null> not x is <null>"},
    {"id=in.(a,b,c)", "select * @: id in {a|b|c}"},
    {"title=in.(%22a%2Cb%22,%22c)d%22,plain)", "select * @: title in {a,b|c)d|plain}"},
    {"id=in.()", "select * @: id in {}"},
    {"title=like.*week*&name=ilike.A%25", "select * @: title like <*week*> name ilike <A%>"},
    {"or=(a.eq.1,b.in.(2,3),and(c.is.null,not.d.gt.4))",
     "select * @: or[a eq <1>;b in {2|3};and[c is <null>;not d gt <4>]]"},
    {"not.and=(a.eq.1,b.eq.%22x,y%22)", "select * @: not and[a eq <1>;b eq <x,y>]"},
    {"select=id,study_cycle_items(id)&study_cycle_items.order=position.desc.nullslast"
     "&study_cycle_items.limit=2",
     "select id,study_cycle_items(id) @study_cycle_items/: order position desc nullslast limit 2"},
    {"select=id,categories!inner(name)&categories.name=eq.Work",
     "select id,categories!inner(name) @categories/: name eq <Work>"},
    {"select=id,categories!weekly_tasks_category_id_fkey(name)",
     "select id,categories!weekly_tasks_category_id_fkey(name)"},
    {"select=%22odd%20name%22", "select odd name"},
    {"limit=10&offset=20", "select * @: limit 10 offset 20"},
    {"columns=%22cycle_id%22,%22position%22,%22label%22",
     "select * columns cycle_id position label"},
    {"value=eq.", "select * @: value eq <>"},
    {"value=eq.with.dots.inside", "select * @: value eq <with.dots.inside>"},
    {"bad=eq.%zz", "select * @: bad eq <%zz>"},
};

TEST(QueryParser, UnderstandsWhatTheClientSends) {
  for (const auto& c : kGoodCases) {
    auto parsed = parseQueryString(c.query);
    // Stops at a refused query, because there is no parsed value to render then. A wrong rendering
    // is only recorded, and the loop goes on.
    ASSERT_TRUE(parsed) << c.query << " -> " << parsed.error().message << " / "
                        << parsed.error().details;
    EXPECT_EQ(render(*parsed), c.understood) << c.query;
  }
}

// Hostile or malformed query strings: each is a clear 400 with a PostgREST parse code, never a
// crash and never a silently different query.
const char* const kBadCases[] = {
    "select=id,",
    "select=(",
    "select=categories(name",
    "select=id)",
    "select=a:id",
    "select=id::text",
    "select=data->x",
    "select=...categories(name)",
    "select=categories!(name)",
    "select=id!hint",
    "select=%22unterminated",
    "select=*&select=id",
    "id=eqq.1",
    "id=1",
    "id=",
    "id=eq(any).{1,2}",
    "id=fts.word",
    "id=in.1,2",
    "id=in.(1,2",
    "id=in.(%22a)",
    "x=is.maybe",
    "or=a.eq.1",
    "or=(a.eq.1",
    "or=(a.eq.1,)",
    "or=(a)",
    "or=(a.eq.1)junk",
    "or=()",
    "order=id.sideways",
    "order=id.asc.desc",
    "order=categories(name).asc",
    "name=eq.a%00b",           // PostgreSQL text ends at a NUL: it would search for "a"
    "name=in.(a,b%00c)",
    "na%00me=eq.a",
    "select=id,ti%00tle",
    "order=",
    "limit=-1",
    "limit=ten",
    "offset=1.5",
    "limit=99999999999999999999999",
    ".=eq.1",
    "a..b=eq.1",
    "columns=",
    "columns=a,,b",
};

TEST(QueryParser, RefusesMalformedAndHostileInput) {
  for (const char* query : kBadCases) {
    auto parsed = parseQueryString(query);
    // The message is evaluated only when the assertion fails, which is exactly when parsed holds a
    // value to render.
    ASSERT_FALSE(parsed) << query << " was accepted as " << render(*parsed);
    EXPECT_EQ(parsed.error().status, 400) << query;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(parsed.error().code.rfind("PGRST", 0), 0u) << query;
    EXPECT_FALSE(parsed.error().message.empty()) << query;
  }
}

TEST(QueryParser, BoundsAbsurdNestingAndSize) {
  // A parser that recursed once per bracket without a bound could run out of stack here and end
  // the test process instead of answering 400.
  std::string deep = "select=";
  for (int i = 0; i < 20000; ++i) {
    deep += "a(";
  }
  std::string deepOr = "or=(";
  for (int i = 0; i < 10000; ++i) {
    deepOr += "or(";
  }
  // These brackets stand where an in filter expects its list, not where a nested group would
  // begin.
  std::string nestedParens = "or=(a.in.";
  for (int i = 0; i < 10000; ++i) {
    nestedParens += "(";
  }
  // Plain filters in great number, from c0=eq.1 to c999=eq.1.
  std::string manyParams;
  for (int i = 0; i < 1000; ++i) {
    manyParams += "c" + std::to_string(i) + "=eq.1&";
  }
  std::string manyValues = "id=in.(";
  for (int i = 0; i < 5000; ++i) {
    manyValues += std::to_string(i) + ",";
  }
  // Closes the list properly, so its 5001 values are at fault by their number and not by a
  // trailing comma or an open bracket.
  manyValues += "0)";
  std::string manyColumns = "select=";
  for (int i = 0; i < 5000; ++i) {
    manyColumns += "c,";
  }
  // Ends on a name for the same reason: a trailing comma would be refused even in a short list.
  manyColumns += "c";
  const std::string longPath = "a.b.c.d.e.f.g.h.i.j.k=eq.1";
  // Four embeds before the column name, one more than the three accepted at the end of this test.
  // The select below goes one level too deep in the same way.
  const std::string deepEmbedFilter = "a.b.c.d.name=eq.1";
  const std::string deepEmbed = "select=a(b(c(d(*))))";
  // A single long name tests sheer length, without nesting or lists.
  std::string huge = "select=" + std::string(200000, 'a');

  for (const std::string& query :
       {deep, deepOr, nestedParens, manyParams, manyValues, manyColumns, longPath, huge,
        deepEmbedFilter, deepEmbed}) {
    auto parsed = parseQueryString(query);
    ASSERT_FALSE(parsed) << query.substr(0, 60);
    EXPECT_EQ(parsed.error().status, 400);
  }

  // Within the bounds, nesting still works.
  auto nested = parseQueryString("select=a(b(c(*)))&a.b.c.name=eq.1");
  ASSERT_TRUE(nested);
  EXPECT_EQ(render(nested->select), "a(b(c(*)))");
  // Only the embeds form the key; the last part of a.b.c.name is the filtered column.
  EXPECT_EQ(nested->modifiers.count(EmbedPath{"a", "b", "c"}), 1u);
}

TEST(QueryParser, KeepsValuesExactlyAsSent) {
  // Quotes, semicolons and SQL keywords in values are data; the parser must not alter them.
  const std::string value = "x'); drop table categories; --\"\\";
  std::string encoded;
  // Every byte is sent encoded, letters too: x goes as %78 and the quote as %27. unsigned char
  // keeps the number within two hex digits.
  for (const unsigned char c : value) {
    // Room for the percent sign, two digits and the closing NUL.
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    encoded += buf;
  }
  auto parsed = parseQueryString("name=eq." + encoded);
  ASSERT_TRUE(parsed);
  // The empty path is the root entry. at throws when the entry or filter is missing, so the test
  // fails instead of reading past the end.
  const auto& filter = parsed->modifiers.at({}).filters.at(0);
  EXPECT_EQ(filter.column, "name");
  EXPECT_EQ(filter.value, value);
}

}  // namespace
}  // namespace veltumo::rest
