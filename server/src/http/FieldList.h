#pragma once

#include <string_view>

namespace veltumo {

// A field value without the blanks HTTP allows around it (spaces and tabs).
std::string_view trimmedFieldValue(std::string_view text);

// Calls `visit` with each element of a comma-separated field value (HTTP's list syntax),
// trimmed; empty elements are skipped. Stops early when `visit` returns false, and answers
// whether it ran to the end.
template <typename Visit>
bool forEachListElement(std::string_view list, Visit&& visit) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) {
      comma = list.size();
    }
    const std::string_view element = trimmedFieldValue(list.substr(start, comma - start));
    if (!element.empty() && !visit(element)) {
      return false;
    }
    start = comma + 1;
  }
  return true;
}

}  // namespace veltumo
