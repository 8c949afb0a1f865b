/*
 * Renders a plain-text mail and delivers it in one of two ways: through libcurl when SMTP is
 * configured, otherwise as a file in the outbox directory. Both ways get the same rendered
 * message, built once in send(). Failures come back as text for the caller to handle, and nothing
 * here retries a failed delivery.
 */
#include "auth/Mailer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

#include "auth/SecureToken.h"
#include "common/Log.h"

namespace veltumo::auth {
namespace {

constexpr const char* kDefaultFrom = "Veltumo <no-reply@veltumo.localhost>";

// gmtime_r gives UTC, which is what the fixed +0000 claims; local time would make the header
// wrong. A date such as "Thu, 01 Jan 1970 00:00:00 +0000" takes 31 characters, well within the
// buffer.
std::string rfc2822Now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return text;
}

// Header values never carry line breaks, so a value cannot add headers.
std::string headerValue(std::string_view value) {
  std::string out;
  for (char c : value) {
    out.push_back(c == '\r' || c == '\n' ? ' ' : c);
  }
  return out;
}

std::string addressOnly(const std::string& from) {
  const auto open = from.find('<');
  const auto close = from.find('>', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) {
    return from.substr(open + 1, close - open - 1);
  }
  return from;
}

// Progress of one upload. The text is borrowed and must outlive the transfer.
struct UploadState {
  const std::string* data;
  std::size_t offset = 0;
};

// Called by curl for the next piece of the mail. With 100000 bytes to send and room for 65536, the
// calls answer 65536, 34464 and then 0, which tells curl that the upload is complete.
size_t readPayload(char* buffer, size_t size, size_t count, void* userdata) {
  auto* state = static_cast<UploadState*>(userdata);
  const std::size_t room = size * count;
  const std::size_t left = state->data->size() - state->offset;
  const std::size_t n = left < room ? left : room;
  std::memcpy(buffer, state->data->data() + state->offset, n);
  state->offset += n;
  return n;
}

}  // namespace

Mailer::Mailer(SmtpSettings smtp, std::filesystem::path outbox)
    : smtp_(std::move(smtp)), outbox_(std::move(outbox)) {}

std::string Mailer::render(const MailMessage& message, const std::string& from) {
  std::string body;
  // Dropping each carriage return and expanding each line feed gives CRLF for both input styles;
  // "a\r\nb\n" becomes "a\r\nb\r\n" without doubled returns.
  for (char c : message.text) {
    if (c == '\n') {
      body += "\r\n";
    } else if (c != '\r') {
      body.push_back(c);
    }
  }
  return "From: " + headerValue(from) + "\r\nTo: " + headerValue(message.to) +
         "\r\nSubject: " + headerValue(message.subject) + "\r\nDate: " + rfc2822Now() +
         "\r\nMessage-ID: <" + randomUuid() + "@veltumo.localhost>\r\nMIME-Version: 1.0\r\n" +
         "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
         body + "\r\n";
}

Result<void, std::string> Mailer::send(const MailMessage& message) const {
  const std::string from = smtp_.from.empty() ? kDefaultFrom : smtp_.from;
  const std::string rendered = render(message, from);
  if (smtp_.configured()) {
    return sendSmtp(rendered, message.to);
  }
  return writeOutbox(rendered, message);
}

Result<void, std::string> Mailer::sendSmtp(const std::string& rendered,
                                           const std::string& to) const {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    return fail(std::string("could not start the mail client"));
  }
  const std::string from = addressOnly(smtp_.from.empty() ? kDefaultFrom : smtp_.from);
  const std::string rcpt = "<" + to + ">";
  // curl keeps only the pointer to this list, so the list must live until the transfer is over.
  // The same goes for upload, whereas string options such as the sender are copied and may be
  // temporaries.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
      curl_slist_append(nullptr, rcpt.c_str()), curl_slist_free_all);
  UploadState upload{&rendered};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, smtp_.url.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, readPayload);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
  // Keeps curl from using signals for its timeouts, which would not suit a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  if (!smtp_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, smtp_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, smtp_.password.c_str());
    // Credentials only ever travel encrypted.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  } else {
    // Without a login TLS is tried but not demanded, so a relay that offers none still gets the
    // mail.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    return fail(std::string("SMTP delivery failed: ") + curl_easy_strerror(rc));
  }
  return {};
}

Result<void, std::string> Mailer::writeOutbox(const std::string& rendered,
                                              const MailMessage& message) const {
  std::error_code ec;
  std::filesystem::create_directories(outbox_, ec);
  if (ec) {
    return fail("cannot create the outbox " + outbox_.string() + ": " + ec.message());
  }
  ::chmod(outbox_.c_str(), 0700);
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  // The leading milliseconds order the files by time, and the random part keeps two mails of the
  // same millisecond apart.
  const auto path = outbox_ / (std::to_string(stamp) + "-" + randomUuid().substr(0, 8) + ".eml");
  // O_EXCL makes a name clash an error instead of overwriting a mail, and mode 0600 keeps the
  // file, which may hold a sign-in link, to its owner.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return fail("cannot write " + path.string() + ": " + std::strerror(errno));
  }
  std::size_t written = 0;
  while (written < rendered.size()) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; a call
    // interrupted by a signal is simply repeated.
    const ssize_t n = ::write(fd, rendered.data() + written, rendered.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      ::close(fd);
      return fail("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  logInfo("auth: mail \"" + message.subject + "\" to " + message.to + " written to " +
          path.string() + "; action link: " + message.actionLink);
  return {};
}

}  // namespace veltumo::auth
