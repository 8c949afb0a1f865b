#include "http/ByteRanges.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

namespace veltumo {
namespace {

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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
  const std::string_view header = trimmed(rangeHeader);
  const std::size_t eq = header.find('=');
  if (eq == std::string_view::npos) {
    return whole;
  }
  const std::string_view unit = trimmed(header.substr(0, eq));
  if (unit.size() != 5 || !std::equal(unit.begin(), unit.end(), "bytes",
                                      [](char a, char b) { return (a | 0x20) == b; })) {
    return whole;
  }

  std::vector<Span> spans;
  bool anySpec = false;
  const std::string_view list = header.substr(eq + 1);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) {
      comma = list.size();
    }
    const std::string_view spec = trimmed(list.substr(start, comma - start));
    start = comma + 1;
    if (spec.empty()) {
      continue;  // "bytes=0-1,,2-3": empty list elements are allowed
    }
    anySpec = true;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) {
      return whole;
    }
    const std::string_view from = spec.substr(0, dash);
    const std::string_view to = spec.substr(dash + 1);
    if (from.empty()) {  // "-N": the last N bytes
      const auto suffix = number(to);
      if (!suffix) {
        return whole;
      }
      if (*suffix > 0 && size > 0) {
        spans.push_back({size - std::min(*suffix, size), size - 1});
      }
      continue;
    }
    const auto first = number(from);
    const auto last = to.empty() ? std::optional(kUnbounded) : number(to);
    if (!first || !last || *last < *first) {
      return whole;
    }
    if (*first < size) {
      spans.push_back({*first, std::min(*last, size - 1)});
    }
  }
  if (!anySpec) {
    return whole;
  }
  if (spans.empty()) {
    return RangeDecision{RangeDecision::Kind::Unsatisfiable, 0, 0};
  }

  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.first < b.first; });
  Span merged = spans.front();
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first > merged.last + 1) {
      return whole;  // separate ranges would need a multipart answer; the file itself is fine
    }
    merged.last = std::max(merged.last, spans[i].last);
  }
  return RangeDecision{RangeDecision::Kind::Partial, merged.first, merged.last - merged.first + 1};
}

}  // namespace veltumo
