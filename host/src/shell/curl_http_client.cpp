/*
 * Fetches addresses with libcurl, either into memory up to a size limit or into a file with
 * progress callbacks. Each request gets its own handle from newHandle, and a write callback puts
 * the incoming data into a local Sink. To end a transfer early the callback returns 0 and notes
 * the reason in the Sink. Those notes are read before curl's result code, which would only report
 * a write error. The caller's cancel flag is polled during the transfer through curl's progress
 * callback.
 */
#include "shell/curl_http_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "core/app_identity.h"

namespace veltumo {

namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// unique_ptr calls its deleter only for a non-null pointer, so fclose does not see a failed fopen.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A handle with the settings every request shares.
CurlHandle newHandle(const std::string& url, const std::atomic<bool>& cancelled) {
  CurlHandle handle(curl_easy_init());
  if (!handle) {
    return handle;
  }
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A request may start on http, but a redirect can only lead to https.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which is not safe in a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
  const std::string agent = std::string(kProductName) + "/" + kAppVersion;
  // libcurl copies string options, so the local text may end with this function.
  curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
  // The progress callback runs only while this option is 0; without it the cancel flag would go
  // unread.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  // Only the address is stored, so the flag must outlive the transfer.
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cancelled);
  // The plus sign turns the lambda into a plain function pointer, which a variadic function such
  // as curl_easy_setopt needs. A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK.
  curl_easy_setopt(
      h, CURLOPT_XFERINFOFUNCTION,
      +[](void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
        return static_cast<const std::atomic<bool>*>(data)->load() ? 1 : 0;
      });
  return handle;
}

std::string failureText(CURLcode code, const char* detail) {
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    return "the transfer was stopped";
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return "timed out";
  }
  return detail != nullptr && *detail != '\0' ? std::string(detail) : curl_easy_strerror(code);
}

long statusOf(CURL* handle) {
  // Stays 0 when no response has arrived.
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
  // The static flag makes the global set-up run once per process, however many clients are made
  // and on whichever threads.
  static std::once_flag started;
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<HttpResponse> CurlHttpClient::get(const std::string& url,
                                         std::chrono::milliseconds timeout,
                                         std::size_t maxBytes,
                                         const std::atomic<bool>& cancelled) {
  CurlHandle handle = newHandle(url, cancelled);
  if (!handle) {
    return Err("the network library could not be started");
  }
  struct Sink {
    std::string body;
    std::size_t maxBytes;
    bool tooLarge = false;
  } sink{{}, maxBytes};
  // Zero-filled, so that failureText can tell that curl left no text and use its general one
  // instead.
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, detail);
  // Limits the whole transfer, connecting included.
  curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(
      handle.get(), CURLOPT_WRITEFUNCTION,
      +[](char* data, size_t, size_t length, void* target) -> size_t {
        auto* s = static_cast<Sink*>(target);
        // Tested before appending, so the body never exceeds the limit: with a limit of 10 and 8
        // bytes held, a chunk of 2 fits and a chunk of 3 stops the transfer.
        if (s->body.size() + length > s->maxBytes) {
          s->tooLarge = true;
          return 0;
        }
        s->body.append(data, length);
        return length;
      });
  const CURLcode code = curl_easy_perform(handle.get());
  if (sink.tooLarge) {
    return Err("the answer is too large");
  }
  if (code != CURLE_OK) {
    return Err(failureText(code, detail));
  }
  // The status is not judged here: a 404 with its page is a successful result, and the caller must
  // look at the status.
  return HttpResponse{statusOf(handle.get()), std::move(sink.body)};
}

Status CurlHttpClient::download(const std::string& url,
                                const std::filesystem::path& file,
                                const DownloadCallbacks& callbacks,
                                const std::atomic<bool>& cancelled) {
  CurlHandle handle = newHandle(url, cancelled);
  if (!handle) {
    return Err("the network library could not be started");
  }
  // Mode "w" empties an existing file before the request is sent, and "e" keeps child processes
  // from inheriting the descriptor. Nothing here removes the file when the transfer fails.
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wbe"));
  if (!out) {
    return Err("the download file cannot be created");
  }
  struct Sink {
    CURL* handle;
    std::FILE* file;
    const DownloadCallbacks* callbacks;
    bool started = false;
    long refusedStatus = 0;
    bool writeFailed = false;
    bool stopped = false;

    // Reports the start once, after a 2xx status is known. curl gives -1 for an unknown length,
    // which becomes an empty optional.
    void start() {
      if (started) {
        return;
      }
      started = true;
      curl_off_t length = -1;
      curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (callbacks->started) {
        callbacks->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
      }
    }
  } sink{handle.get(), out.get(), &callbacks};
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, detail);
  // A stalled transfer ends; a slow but moving one may take its time.
  curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Less than 1 byte per second for 30 seconds ends the transfer, reported as "timed out". No
  // limit is set on the total time.
  curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(
      handle.get(), CURLOPT_WRITEFUNCTION,
      +[](char* data, size_t, size_t length, void* target) -> size_t {
        auto* s = static_cast<Sink*>(target);
        // Checked before anything is written, so the body of an error page reaches neither the
        // file nor the callbacks.
        const long status = statusOf(s->handle);
        if (status < 200 || status > 299) {
          s->refusedStatus = status;
          return 0;
        }
        s->start();
        if (std::fwrite(data, 1, length, s->file) != length) {
          s->writeFailed = true;
          return 0;
        }
        // Asked after the write, so the bytes of a refused chunk are already in the file. Without
        // a chunk callback the transfer simply goes on.
        if (s->callbacks->chunk && !s->callbacks->chunk(length)) {
          s->stopped = true;
          return 0;
        }
        return length;
      });
  const CURLcode code = curl_easy_perform(handle.get());
  if (sink.refusedStatus != 0) {
    return Err("the release server answered HTTP " + std::to_string(sink.refusedStatus));
  }
  if (sink.writeFailed) {
    return Err("the download file cannot be written");
  }
  if (sink.stopped) {
    return Err("the transfer was stopped");
  }
  if (code != CURLE_OK) {
    return Err(failureText(code, detail));
  }
  // A response without a body never runs the write callback, so its status has to be checked here,
  // and the start reported below.
  const long status = statusOf(handle.get());
  if (status < 200 || status > 299) {
    return Err("the release server answered HTTP " + std::to_string(status));
  }
  sink.start();  // an empty body
  // fwrite may only have filled a buffer, so a full disk can show up first here. The closing in
  // FileCloser drops its result and would hide it.
  if (std::fflush(out.get()) != 0 || std::ferror(out.get())) {
    return Err("the download file cannot be written");
  }
  return Ok();
}

}  // namespace veltumo
