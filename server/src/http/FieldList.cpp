/*
 * Trims spaces and tabs; the result views the caller's text, which must outlive it.
 */
#include "http/FieldList.h"

namespace veltumo {

std::string_view trimmedFieldValue(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace veltumo
