// What the updater asks of the network: a bounded GET into memory and a download into a file.
// Addresses are checked by the caller. Implementations may be called from worker threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"

namespace veltumo {

struct HttpResponse {
  long status = 0;
  std::string body;
};

struct DownloadCallbacks {
  // Once, before the first chunk (or at the end of an empty body), with the announced length.
  std::function<void(std::optional<std::uint64_t> contentLength)> started;
  // After each chunk is written to the file; answering false stops the transfer, which then
  // fails.
  std::function<bool(std::uint64_t chunkLength)> chunk;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // The whole answer, whatever its status; fails on network errors, after `timeout`, or when the
  // body is above `maxBytes`.
  virtual Result<HttpResponse> get(const std::string& url,
                                   std::chrono::milliseconds timeout,
                                   std::size_t maxBytes,
                                   const std::atomic<bool>& cancelled) = 0;

  // Writes the body of a 2xx answer to `file` (created or truncated); any other status fails
  // before anything is written, and so does a transfer that `callbacks.chunk` stops.
  virtual Status download(const std::string& url,
                          const std::filesystem::path& file,
                          const DownloadCallbacks& callbacks,
                          const std::atomic<bool>& cancelled) = 0;
};

}  // namespace veltumo
