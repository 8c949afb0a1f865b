#include "http/JsonDepth.h"

namespace veltumo {

bool jsonNestingDeeperThan(std::string_view body, std::size_t limit) {
  if (body.starts_with("\xEF\xBB\xBF")) {
    body.remove_prefix(3);  // a UTF-8 byte order mark, which JSON parsers skip
  }
  const auto first = body.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || (body[first] != '{' && body[first] != '[')) {
    return false;
  }
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = first; i < body.size(); ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) {
        return true;
      }
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace veltumo
