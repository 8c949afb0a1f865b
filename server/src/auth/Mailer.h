#pragma once

#include <filesystem>
#include <string>

#include "common/Result.h"
#include "config/Config.h"

namespace veltumo::auth {

struct MailMessage {
  std::string to;
  std::string subject;
  std::string text;        // plain-text body
  std::string actionLink;  // the link the mail exists for
};

// Sends auth mails. With SMTP settings, through libcurl; without them each mail becomes an .eml
// file in DATA_DIR/outbox and its action link is logged, so a local user (and the tests) can
// follow it. The link is a one-time credential of the addressee only; nothing else secret is
// ever logged.
class Mailer {
 public:
  Mailer(SmtpSettings smtp, std::filesystem::path outbox);

  Result<void, std::string> send(const MailMessage& message) const;

  // The whole RFC 5322 message with CRLF line ends.
  static std::string render(const MailMessage& message, const std::string& from);

 private:
  Result<void, std::string> sendSmtp(const std::string& rendered, const std::string& to) const;
  Result<void, std::string> writeOutbox(const std::string& rendered,
                                        const MailMessage& message) const;

  SmtpSettings smtp_;
  std::filesystem::path outbox_;
};

}  // namespace veltumo::auth
