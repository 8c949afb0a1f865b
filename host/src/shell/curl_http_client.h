// HttpClient over libcurl: http and https only, certificates checked, redirects only to https.
#pragma once

#include "core/http_client.h"

namespace veltumo {

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();

  Result<HttpResponse> get(const std::string& url,
                           std::chrono::milliseconds timeout,
                           std::size_t maxBytes,
                           const std::atomic<bool>& cancelled) override;
  Status download(const std::string& url,
                  const std::filesystem::path& file,
                  const DownloadCallbacks& callbacks,
                  const std::atomic<bool>& cancelled) override;
};

}  // namespace veltumo
