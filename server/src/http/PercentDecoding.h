#pragma once

#include <string>
#include <string_view>

namespace veltumo {

// "%2e%2e" → ".."; with `plusIsSpace` (the form encoding of queries) '+' is a space. A bad or cut
// escape stays as it is.
std::string percentDecoded(std::string_view text, bool plusIsSpace);

}  // namespace veltumo
