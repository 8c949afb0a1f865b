#pragma once

#include <filesystem>
#include <string>

#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace veltumo {

// Answers with a file from disk: content type by extension, a weak ETag from size and mtime
// (If-None-Match answers 304), the given Cache-Control, one byte range when asked (see
// decideRange: 206, or 416 with "Content-Range: bytes */SIZE"), and the body streamed from the
// file while it is sent.
void sendFile(const HttpRequest& req,
              HttpResponse& res,
              const std::filesystem::path& file,
              const std::string& cacheControl);

}  // namespace veltumo
