#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http/HttpRequest.h"

namespace veltumo {

// A byte range of a file on disk, sent from the file while the answer is written (never read
// into memory as a whole).
struct FileSlice {
  std::filesystem::path file;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// An answer as the route handlers build it. The body is `body`, or `file` when set.
struct HttpResponse {
  int status = 200;
  std::string body;
  HttpHeaders headers;
  std::optional<FileSlice> file;

  // Adds a field (a field may repeat). A name or value with a line break is dropped.
  void set_header(std::string_view name, std::string_view value);
  // The first value of a field, empty when absent.
  std::string get_header_value(std::string_view name) const;
  bool has_header(std::string_view name) const;
  void remove_header(std::string_view name);

  // The body with its Content-Type (replacing an earlier one).
  void set_content(std::string content, std::string_view contentType);
  // Location and a 3xx status (302 unless another 3xx is given).
  void set_redirect(std::string_view url, int redirectStatus = 302);

  // The size of the body that goes out: the text or the file slice.
  std::uint64_t contentLength() const;
};

}  // namespace veltumo
