#pragma once

#include <cstddef>
#include <string_view>

namespace veltumo {

// Deeper JSON request bodies are refused before any handler parses them: no request of the
// application nests more than a few levels, and deep nesting makes parsers and the database
// recurse.
inline constexpr std::size_t kMaxJsonDepth = 128;

// True when `body` looks like a JSON object or array (its first non-blank byte, after a UTF-8
// byte order mark, is '{' or '[') and its brackets, outside strings, nest deeper than `limit`.
// One pass, no allocation; it does not check that the rest is valid JSON.
bool jsonNestingDeeperThan(std::string_view body, std::size_t limit);

}  // namespace veltumo
