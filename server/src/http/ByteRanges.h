#pragma once

#include <cstdint>
#include <string_view>

namespace veltumo {

// What to send for a Range request header (RFC 9110 section 14) on a representation of `size`
// bytes. Overlapping and touching ranges are merged first, so "bytes=0-,0-" is one range and no
// set of ranges, however many, asks for more than the file. A header without a satisfiable
// range is answered 416; one that is malformed, of another unit, or that still names several
// separate ranges after merging is ignored (the whole file, 200): that is always allowed, and it
// keeps the answer no larger than the file.
struct RangeDecision {
  enum class Kind { Whole, Partial, Unsatisfiable };
  Kind kind = Kind::Whole;
  std::uint64_t first = 0;   // Partial: the first byte sent
  std::uint64_t length = 0;  // Partial: how many bytes
};

RangeDecision decideRange(std::string_view rangeHeader, std::uint64_t size);

}  // namespace veltumo
