/*
 * Turns a file on disk into an answer: sets the caching headers, then settles on 304, 416, 206 or
 * 200. The body is only noted as a FileSlice, so no content is loaded here.
 */
#include "http/FileResponse.h"

#include <chrono>
#include <fstream>

#include "http/ByteRanges.h"
#include "http/SafePath.h"

namespace fs = std::filesystem;

namespace veltumo {

void sendFile(const HttpRequest& req,
              HttpResponse& res,
              const fs::path& file,
              const std::string& cacheControl) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  const auto modified = fs::last_write_time(file, ec);
  if (ec || !std::ifstream(file, std::ios::binary)) {
    res.status = 404;
    return;
  }
  const auto stamp =
      std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  // A file of 1200 bytes with stamp 5 gets W/"1200-5"; a changed size or modification time gives a
  // new tag.
  const std::string etag = "W/\"" + std::to_string(size) + "-" + std::to_string(stamp) + "\"";
  res.set_header("ETag", etag);
  res.set_header("Cache-Control", cacheControl);
  res.set_header("Accept-Ranges", "bytes");
  // Tested after the headers above are set, so a 304 carries ETag and Cache-Control too.
  if (req.get_header_value("If-None-Match") == etag) {
    res.status = 304;
    return;
  }
  // Our validator is weak, and If-Range needs a strong one: with If-Range the whole file goes.
  const RangeDecision range = req.has_header("If-Range")
                                  ? RangeDecision{}
                                  : decideRange(req.get_header_value("Range"), size);
  switch (range.kind) {
    case RangeDecision::Kind::Unsatisfiable:
      // Leaves the body empty; HttpRouter::finish() then writes the error body.
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    case RangeDecision::Kind::Partial:
      res.status = 206;
      // The last position is inclusive, hence the -1: first 100 and length 50 of 1200 bytes give
      // "bytes 100-149/1200".
      res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                          std::to_string(range.first + range.length - 1) + "/" +
                                          std::to_string(size));
      res.file = FileSlice{file, range.first, range.length};
      break;
    case RangeDecision::Kind::Whole:
      res.status = 200;
      res.file = FileSlice{file, 0, size};
      break;
  }
  res.set_header("Content-Type", contentTypeFor(file));
}

}  // namespace veltumo
