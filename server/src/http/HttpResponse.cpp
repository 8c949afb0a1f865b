/*
 * Edits the answer's header list and keeps its body and headers in step. set_header() appends and
 * never replaces, so the setters for single-valued fields remove the old field first.
 */
#include "http/HttpResponse.h"

#include <algorithm>

namespace veltumo {

void HttpResponse::set_header(std::string_view name, std::string_view value) {
  // A line break would let a value (say, a redirect target) start fields of its own.
  if (name.find_first_of("\r\n") != std::string_view::npos ||
      value.find_first_of("\r\n") != std::string_view::npos) {
    return;
  }
  headers.emplace_back(std::string(name), std::string(value));
}

std::string HttpResponse::get_header_value(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (sameFieldName(field, name)) {
      return value;
    }
  }
  return {};
}

bool HttpResponse::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [name](const auto& field) { return sameFieldName(field.first, name); });
}

void HttpResponse::remove_header(std::string_view name) {
  std::erase_if(headers, [name](const auto& field) { return sameFieldName(field.first, name); });
}

void HttpResponse::set_content(std::string content, std::string_view contentType) {
  body = std::move(content);
  // A file left from an earlier step would win over the new text, both in contentLength() and when
  // the answer is sent.
  file.reset();
  remove_header("Content-Type");
  set_header("Content-Type", contentType);
}

void HttpResponse::set_redirect(std::string_view url, int redirectStatus) {
  remove_header("Location");
  set_header("Location", url);
  // Any status outside 300 to 399 becomes 302: 307 stays, 200 does not.
  status = redirectStatus >= 300 && redirectStatus < 400 ? redirectStatus : 302;
}

std::uint64_t HttpResponse::contentLength() const {
  // The file wins over the text; for a partial answer this is the length of the slice, not of the
  // whole file.
  return file ? file->length : body.size();
}

}  // namespace veltumo
