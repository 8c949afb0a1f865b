#pragma once

#include <string>

#include "auth/AuthService.h"
#include "auth/Mailer.h"

namespace veltumo::auth {

enum class EmailLinkKind { Confirmation, MagicLink, Recovery };

// Inside the caller's transaction: creates the link's PKCE flow (when the request started one)
// and its one-time token, and answers the mail to send once the transaction has committed.
Result<MailMessage, AuthError> prepareEmailLink(AuthService& service,
                                                PgConnection& conn,
                                                const std::string& userId,
                                                const std::string& email,
                                                EmailLinkKind kind,
                                                const PkceRequest& pkce,
                                                const std::string& redirectTo);

// Sends a prepared mail; a delivery failure is logged and answered as a 500.
Result<void, AuthError> deliverEmail(AuthService& service, const MailMessage& message);

}  // namespace veltumo::auth
