#include "http/FileResponse.h"

#include <chrono>
#include <fstream>
#include <memory>

#include "http/SafePath.h"

namespace fs = std::filesystem;

namespace veltumo {

void sendFile(const httplib::Request& req,
              httplib::Response& res,
              const fs::path& file,
              const std::string& cacheControl) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  const auto modified = fs::last_write_time(file, ec);
  if (ec) {
    res.status = 404;
    return;
  }
  const auto stamp =
      std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  const std::string etag = "W/\"" + std::to_string(size) + "-" + std::to_string(stamp) + "\"";
  res.set_header("ETag", etag);
  res.set_header("Cache-Control", cacheControl);
  res.set_header("Accept-Ranges", "bytes");
  if (req.get_header_value("If-None-Match") == etag) {
    res.status = 304;
    return;
  }
  const std::string type(contentTypeFor(file));
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (!*stream) {
    res.status = 404;
    return;
  }
  res.set_content_provider(
      static_cast<std::size_t>(size), type,
      [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        char buffer[64 * 1024];
        stream->clear();
        stream->seekg(static_cast<std::streamoff>(offset));
        std::size_t left = length;
        while (left > 0) {
          const std::size_t want = std::min(left, sizeof buffer);
          stream->read(buffer, static_cast<std::streamsize>(want));
          const auto got = static_cast<std::size_t>(stream->gcount());
          if (got == 0 || !sink.write(buffer, got)) {
            return false;
          }
          left -= got;
        }
        return true;
      });
}

}  // namespace veltumo
