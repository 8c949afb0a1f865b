/*
 * Decides from a Range header and a file size whether to send the whole file, one part of it or an
 * unsatisfiable answer. decideRange clips each listed range to the file, then sorts and merges
 * them. A malformed header or another unit falls back to the whole file.
 */
#include "http/ByteRanges.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "http/FieldList.h"

namespace veltumo {
namespace {

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// Digits only; a number too large to hold is taken as "beyond any file".
std::optional<std::uint64_t> number(std::string_view digits) {
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    return kUnbounded;
  }
  return end == digits.data() + digits.size() ? std::optional(value) : std::nullopt;
}

struct Span {
  std::uint64_t first;
  std::uint64_t last;  // inclusive
};

}  // namespace

RangeDecision decideRange(std::string_view rangeHeader, std::uint64_t size) {
  const RangeDecision whole{};
  const std::string_view header = trimmedFieldValue(rangeHeader);
  const std::size_t eq = header.find('=');
  if (eq == std::string_view::npos) {
    return whole;
  }
  const std::string_view unit = trimmedFieldValue(header.substr(0, eq));
  // Setting bit 0x20 lowercases ASCII letters, so "Bytes" matches too.
  if (unit.size() != 5 || !std::equal(unit.begin(), unit.end(), "bytes",
                                      [](char a, char b) { return (a | 0x20) == b; })) {
    return whole;
  }

  std::vector<Span> spans;
  bool anySpec = false;
  const bool valid = forEachListElement(header.substr(eq + 1), [&](std::string_view spec) {
    anySpec = true;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) {
      return false;
    }
    const std::string_view from = spec.substr(0, dash);
    const std::string_view to = spec.substr(dash + 1);
    if (from.empty()) {  // "-N": the last N bytes
      const auto suffix = number(to);
      // With size 1000, "-300" gives 700 to 999. "-5000" is cut to the whole file, since the
      // subtraction would otherwise wrap. "-0" is valid but adds no span.
      if (suffix && *suffix > 0 && size > 0) {
        spans.push_back({size - std::min(*suffix, size), size - 1});
      }
      return suffix.has_value();
    }
    const auto first = number(from);
    const auto last = to.empty() ? std::optional(kUnbounded) : number(to);
    if (!first || !last || *last < *first) {
      return false;
    }
    // A start beyond the file is skipped without making the header invalid. Passing this test also
    // means size is at least 1, so size - 1 cannot wrap.
    if (*first < size) {
      spans.push_back({*first, std::min(*last, size - 1)});
    }
    return true;
  });
  if (!valid || !anySpec) {
    return whole;
  }
  // The header was well formed but selects no byte, as "1000-" does for a 1000-byte file.
  if (spans.empty()) {
    return RangeDecision{RangeDecision::Kind::Unsatisfiable, 0, 0};
  }

  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.first < b.first; });
  Span merged = spans.front();
  for (std::size_t i = 1; i < spans.size(); ++i) {
    // The + 1 joins ranges that merely touch: 0-99 and 100-199 become 0 to 199, length 200. The
    // loop relies on the sort by first.
    if (spans[i].first > merged.last + 1) {
      return whole;  // separate ranges would need a multipart answer; the file itself is fine
    }
    // max keeps a range inside an earlier one, such as 100-199 after 0-499, from shortening the
    // result.
    merged.last = std::max(merged.last, spans[i].last);
  }
  return RangeDecision{RangeDecision::Kind::Partial, merged.first, merged.last - merged.first + 1};
}

}  // namespace veltumo
