/*
 * Looks up header fields and query parameters by scanning pairs kept in arrival order, so repeated
 * names survive. Field names go through sameFieldName(), parameter names must match exactly. The
 * decoding functions turn the raw target into the path and params that a request holds.
 */
#include "http/HttpRequest.h"

#include <algorithm>

#include "http/PercentDecoding.h"

namespace veltumo {

bool sameFieldName(std::string_view a, std::string_view b) {
  // Given both end iterators, std::equal answers false for different lengths. Only A to Z are
  // folded ('A' 65 becomes 97), whatever the locale.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::string HttpRequest::get_header_value(std::string_view name) const {
  std::string joined;
  bool found = false;
  for (const auto& [field, value] : headers) {
    if (sameFieldName(field, name)) {
      // A flag rather than joined.empty(), so an empty first value still counts: "" and "b" give
      // ", b".
      if (found) {
        joined += ", ";
      }
      joined += value;
      found = true;
    }
  }
  return joined;
}

bool HttpRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [name](const auto& field) { return sameFieldName(field.first, name); });
}

bool HttpRequest::has_param(std::string_view name) const {
  return std::any_of(params.begin(), params.end(),
                     [name](const auto& param) { return param.first == name; });
}

std::string HttpRequest::get_param_value(std::string_view name) const {
  for (const auto& [key, value] : params) {
    if (key == name) {
      return value;
    }
  }
  return {};
}

std::string decodePathPart(std::string_view text) {
  return percentDecoded(text, false);
}

std::vector<std::pair<std::string, std::string>> decodeQueryParams(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> params;
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) {
      end = query.size();
    }
    const std::string_view part = query.substr(start, end - start);
    if (!part.empty()) {
      // Splitting comes before decoding and at the first '=': "a=b=c" gives the value "b=c", and
      // an escaped "%26" or "%3D" stays data.
      const std::size_t eq = part.find('=');
      if (eq == std::string_view::npos) {
        params.emplace_back(percentDecoded(part, true), "");
      } else {
        params.emplace_back(percentDecoded(part.substr(0, eq), true),
                            percentDecoded(part.substr(eq + 1), true));
      }
    }
    start = end + 1;
  }
  return params;
}

}  // namespace veltumo
