#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Result.h"
#include "rest/ParsedQuery.h"

namespace veltumo::rest {

// Bounds that keep hostile query strings cheap to refuse.
inline constexpr std::size_t kMaxQueryLength = 64 * 1024;
inline constexpr std::size_t kMaxQueryParams = 256;
inline constexpr std::size_t kMaxNestingDepth = 8;  // logic groups and parentheses
// Embeds nest at most this deep: the deepest read the catalogue needs is two levels
// (study_cycles → study_cycle_items → categories), and every further level multiplies the answer.
inline constexpr std::size_t kMaxEmbedDepth = 3;
inline constexpr std::size_t kMaxSelectItems = 512;
inline constexpr std::size_t kMaxListValues = 1000;

// Splits `a=1&b=2` and percent-decodes names and values ('+' is a space, as URLSearchParams
// writes it). Pairs keep their order; repeated names stay separate.
std::vector<std::pair<std::string, std::string>> splitQueryString(std::string_view raw);

// Reads a PostgREST query string: select (with embedded relations), filters (also on embedded
// relations), or/and groups, order, limit, offset, columns and on_conflict. Anything it does not
// understand is a 400 error value, and so is a NUL character anywhere (PostgreSQL text cannot hold
// one, so a value would silently end there); nothing is looked up in the schema here.
Result<ParsedQuery, HttpError> parseQueryString(std::string_view raw);

// The parts on their own, for callers that already hold decoded text.
Result<std::vector<SelectItem>, HttpError> parseSelect(std::string_view text);
Result<Condition, HttpError> parseFilter(std::string_view column, std::string_view text);
Result<Condition, HttpError> parseLogicGroup(bool isOr, bool negated, std::string_view text);
Result<std::vector<OrderTerm>, HttpError> parseOrder(std::string_view text);
Result<std::vector<std::string>, HttpError> parseColumnList(std::string_view text);

}  // namespace veltumo::rest
