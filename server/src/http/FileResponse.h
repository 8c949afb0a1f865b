#pragma once

#include <filesystem>
#include <string>

#include <httplib.h>

namespace veltumo {

// Answers with a file from disk: content type by extension, a weak ETag from size and mtime
// (If-None-Match answers 304), the given Cache-Control, and the body streamed in chunks so that
// Range requests are served by the HTTP library.
void sendFile(const httplib::Request& req,
              httplib::Response& res,
              const std::filesystem::path& file,
              const std::string& cacheControl);

}  // namespace veltumo
