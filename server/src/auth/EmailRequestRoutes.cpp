/*
 * Answers the two requests that mail a link to an address: a sign-in link, which may first create
 * the account, and a password recovery link. Both handlers read the request with readEmailRequest,
 * then give prepareAndSend a callback that does the database work and answers the mail, or
 * nothing. The rate slot is taken before the transaction and the mail goes out after the commit.
 * An error at any step becomes the outcome that sendOutcome writes.
 */
#include "auth/AuthService.h"
#include "auth/AuthTransaction.h"
#include "auth/EmailLinks.h"
#include "auth/UserStore.h"

namespace veltumo::auth {
namespace {

using Outcome = Result<nlohmann::json, AuthError>;

struct EmailRequest {
  std::string email;
  PkceRequest pkce;
  std::string redirectTo;
  nlohmann::json body;
};

// The API key is checked before the body is parsed, so a request without a valid key gets no
// further. A missing or non-string email is treated as empty text.
Result<EmailRequest, AuthError> readEmailRequest(AuthService& service, const HttpRequest& req) {
  if (auto key = service.checkApiKey(req); !key) {
    return fail(key.error());
  }
  auto body = parseBody(req);
  if (!body) {
    return fail(body.error());
  }
  EmailRequest request;
  request.email = normalizeEmail(stringMember(*body, "email").value_or(""));
  if (request.email.empty()) {
    return fail(badRequest("Unable to validate email address: invalid format"));
  }
  auto pkce = AuthService::readPkce(stringMember(*body, "code_challenge"),
                                    stringMember(*body, "code_challenge_method"));
  if (!pkce) {
    return fail(pkce.error());
  }
  request.pkce = *pkce;
  request.redirectTo = service.redirectFor(req);
  // The body is moved out last, since the reads above still need it. handleOtp takes its extra
  // members from this copy.
  request.body = std::move(body).value();
  return request;
}

// Counts a mail to `email` against its limit, runs prepare() in a transaction and, once
// committed, sends the mail it made (if any).
template <typename Prepare>
Outcome prepareAndSend(AuthService& service, const std::string& email, Prepare&& prepare) {
  auto conn = acquireConnection(service.db());
  if (!conn) {
    return fail(conn.error());
  }
  // Taken outside the transaction, so a later rollback does not give the slot back, and a recovery
  // request for an unknown address uses one too.
  if (auto slot = takeRateSlot(service.emailSends(), conn->get(), email, emailRateLimited());
      !slot) {
    return fail(slot.error());
  }
  auto mail = inTransaction(
      conn->get(),
      [&](PgConnection& c) -> Result<std::optional<MailMessage>, AuthError> { return prepare(c); });
  if (!mail) {
    return fail(mail.error());
  }
  // An empty optional means there is nothing to send, and the answer is the same empty object as
  // after a sent mail. If sending fails, the committed token and any new user stay, and the client
  // can ask again for a fresh link.
  if (*mail) {
    if (auto sent = deliverEmail(service, **mail); !sent) {
      return fail(sent.error());
    }
  }
  return nlohmann::json::object();
}

}  // namespace

void handleOtp(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  // The lambda runs at once, so each early return inside it still ends in the single sendOutcome
  // call below.
  auto outcome = [&]() -> Outcome {
    auto request = readEmailRequest(service, req);
    if (!request) {
      return fail(request.error());
    }
    const auto createUser = request->body.find("create_user");
    // Only an explicit false forbids creating an account. Absent, null or a non-boolean value such
    // as "no" counts as true.
    const bool mayCreate =
        createUser == request->body.end() || !createUser->is_boolean() || createUser->get<bool>();
    // Absent or null data leaves an empty object, while an array or a string is refused with 400.
    // The metadata is checked for known addresses as well, but only a new user stores it.
    nlohmann::json metadata = nlohmann::json::object();
    if (const auto data = request->body.find("data"); data != request->body.end()) {
      if (data->is_object()) {
        metadata = *data;
      } else if (!data->is_null()) {
        return fail(badRequest("data must be an object"));
      }
    }
    if (auto checked = checkUserMetadata(metadata); !checked) {
      return fail(checked.error());
    }
    const std::string ip = service.clientIp(req);
    return prepareAndSend(
        service, request->email,
        [&](PgConnection& c) -> Result<std::optional<MailMessage>, AuthError> {
          // The lookup and the insert share one transaction with the link, so a failure while
          // preparing the link also undoes the new account.
          auto existing = findUserByEmail(c, request->email);
          if (!existing) {
            return fail(databaseError(existing.error(), "reading the user"));
          }
          std::string userId;
          if (*existing) {
            userId = (*existing)->id;
          } else {
            if (!mayCreate) {
              return fail(AuthError{422, "otp_disabled", "Signups not allowed for otp"});
            }
            // Creating an account here is a sign-up like any other.
            if (auto slot = takeRateSlot(service.signUpsPerIp(), c, ip, requestRateLimited());
                !slot) {
              return fail(slot.error());
            }
            NewUser user;
            user.email = request->email;
            user.userMetadata = metadata;
            // The qualified name is needed because the local iterator createUser hides the
            // function.
            auto created = ::veltumo::auth::createUser(c, user);
            if (!created) {
              return fail(databaseError(created.error(), "saving new user"));
            }
            userId = std::move(created).value();
          }
          auto mail = prepareEmailLink(service, c, userId, request->email, EmailLinkKind::MagicLink,
                                       request->pkce, request->redirectTo);
          if (!mail) {
            return fail(mail.error());
          }
          return std::optional<MailMessage>(std::move(mail).value());
        });
  }();
  sendOutcome(res, outcome);
}

void handleRecover(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Outcome {
    auto request = readEmailRequest(service, req);
    if (!request) {
      return fail(request.error());
    }
    // Unlike handleOtp, this never creates a user; the callback only looks one up.
    return prepareAndSend(
        service, request->email,
        [&](PgConnection& c) -> Result<std::optional<MailMessage>, AuthError> {
          auto existing = findUserByEmail(c, request->email);
          if (!existing) {
            return fail(databaseError(existing.error(), "reading the user"));
          }
          if (!*existing) {
            // The same answer as for a known address: recovery never reveals who has an account.
            return std::optional<MailMessage>{};
          }
          auto mail = prepareEmailLink(service, c, (*existing)->id, request->email,
                                       EmailLinkKind::Recovery, request->pkce, request->redirectTo);
          if (!mail) {
            return fail(mail.error());
          }
          return std::optional<MailMessage>(std::move(mail).value());
        });
  }();
  sendOutcome(res, outcome);
}

}  // namespace veltumo::auth
