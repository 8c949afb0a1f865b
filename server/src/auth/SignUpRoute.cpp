/*
 * Handles sign-up with an e-mail address and a password, from the raw request to a JSON answer.
 * The input is checked first, then rate slots are taken and the password is hashed, and only then
 * does one transaction look up the address and write. The autoConfirmSignUp setting decides the
 * ending: when on, the account is confirmed at once and a session comes back; when off, a
 * confirmation link is prepared inside the transaction and mailed after it. SignUpOutcome carries
 * the answer and the mail out of the transaction.
 */
#include "auth/AuthService.h"
#include "auth/AuthTransaction.h"
#include "auth/EmailLinks.h"
#include "auth/PasswordHash.h"
#include "auth/SecureToken.h"
#include "auth/UserStore.h"

namespace veltumo::auth {
namespace {

struct SignUpOutcome {
  nlohmann::json body;
  std::optional<MailMessage> mail;
};

// With confirmations on, signing up with a taken address answers a user-shaped object that
// matches no real account, so the answer does not reveal who has an account.
nlohmann::json obfuscatedUser(const std::string& email, const nlohmann::json& metadata) {
  return {{"id", randomUuid()},
          {"aud", "authenticated"},
          {"role", "authenticated"},
          {"email", email},
          {"phone", ""},
          {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
          {"user_metadata", metadata},
          {"identities", nlohmann::json::array()},
          {"is_anonymous", false}};
}

}  // namespace

void handleSignUp(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Result<nlohmann::json, AuthError> {
    if (auto key = service.checkApiKey(req); !key) {
      return fail(key.error());
    }
    auto body = parseBody(req);
    if (!body) {
      return fail(body.error());
    }
    // A missing address and an implausible one both end up as the empty string, so one test covers
    // them.
    const std::string email = normalizeEmail(stringMember(*body, "email").value_or(""));
    if (email.empty()) {
      return fail(badRequest("Unable to validate email address: invalid format"));
    }
    const auto password = stringMember(*body, "password");
    // The optional is passed on as it is, so this check must refuse a missing password: the
    // hashing below dereferences it without another test.
    if (auto checked = checkNewPassword(password); !checked) {
      return fail(checked.error());
    }
    // A missing or null "data" leaves the empty object, so later steps can rely on an object.
    nlohmann::json metadata = nlohmann::json::object();
    if (const auto data = body->find("data"); data != body->end() && !data->is_null()) {
      if (!data->is_object()) {
        return fail(badRequest("data must be an object"));
      }
      metadata = *data;
    }
    if (auto checked = checkUserMetadata(metadata); !checked) {
      return fail(checked.error());
    }
    auto pkce = AuthService::readPkce(stringMember(*body, "code_challenge"),
                                      stringMember(*body, "code_challenge_method"));
    if (!pkce) {
      return fail(pkce.error());
    }
    const std::string redirectTo = service.redirectFor(req);
    // Read once, so that the mail slot, the new row and the final answer all follow the same
    // setting.
    const bool autoConfirm = service.config().autoConfirmSignUp;
    auto conn = acquireConnection(service.db());
    if (!conn) {
      return fail(conn.error());
    }
    // Slots are taken after the input checks, so a malformed request uses none up.
    if (auto slot = takeRateSlot(service.signUpsPerIp(), conn->get(), service.clientIp(req),
                                 requestRateLimited());
        !slot) {
      return fail(slot.error());
    }
    // Counted per address and taken before the lookup: a taken address uses up mail slots just as
    // a free one does, although no mail goes to it.
    if (!autoConfirm) {
      if (auto slot = takeRateSlot(service.emailSends(), conn->get(), email, emailRateLimited());
          !slot) {
        return fail(slot.error());
      }
    }
    // Hashing is slow on purpose; it happens before the transaction holds any lock.
    const auto hash = hashPassword(*password);
    if (!hash) {
      return fail(AuthError{500, "unexpected_failure", "Could not hash the password"});
    }

    auto done =
        inTransaction(conn->get(), [&](PgConnection& c) -> Result<SignUpOutcome, AuthError> {
          auto existing = findUserByEmail(c, email);
          if (!existing) {
            return fail(databaseError(existing.error(), "reading the user"));
          }
          std::string userId;
          if (*existing) {
            const UserRow& user = **existing;
            if (user.emailConfirmed) {
              if (autoConfirm) {
                return fail(AuthError{422, "user_already_exists", "User already registered"});
              }
              return SignUpOutcome{obfuscatedUser(email, metadata), std::nullopt};
            }
            // An unconfirmed account (left by an unfinished sign-up or a magic-link request) keeps
            // its password: only the owner of the address may set one, through the link or
            // recovery.
            userId = user.id;
            // With confirmations off, an account without a password takes the new one, while an
            // account that has one is refused. With confirmations on, this block is skipped: the
            // submitted password and metadata are dropped and the account just gets a new link.
            if (autoConfirm) {
              if (user.passwordHash) {
                return fail(AuthError{422, "user_already_exists", "User already registered"});
              }
              if (auto set = setPasswordHash(c, userId, *hash); !set) {
                return fail(databaseError(set.error(), "saving the password"));
              }
              // confirmEmail below sets the confirmation time without any proof, so this flag is
              // what later lets acceptEmailProof drop the password.
              if (auto marked = markEmailUnproven(c, userId); !marked) {
                return fail(databaseError(marked.error(), "saving the user"));
              }
              auto merged = mergeUserMetadata(c, userId, metadata, kMaxUserMetadataBytes);
              if (!merged) {
                return fail(databaseError(merged.error(), "saving the user"));
              }
              // checkUserMetadata saw only the submitted keys; merged with the stored ones they
              // can still exceed the limit.
              if (!*merged) {
                return fail(userMetadataTooLarge());
              }
            }
          } else {
            NewUser user;
            user.email = email;
            user.passwordHash = *hash;
            user.userMetadata = metadata;
            user.confirmed = autoConfirm;
            // Confirmed without a mail: the address stays unproven until its owner proves it.
            user.emailUnproven = autoConfirm;
            auto created = createUser(c, user);
            if (!created) {
              // 23505 is PostgreSQL's unique violation: another request can insert the same
              // address between the lookup and this insert.
              if (created.error().sqlstate == "23505") {
                return fail(AuthError{422, "user_already_exists", "User already registered"});
              }
              return fail(databaseError(created.error(), "saving new user"));
            }
            userId = std::move(created).value();
          }

          if (autoConfirm) {
            // A row just created keeps the time its insert set; an older unconfirmed one gets its
            // confirmation time here.
            if (auto confirmed = confirmEmail(c, userId); !confirmed) {
              return fail(databaseError(confirmed.error(), "confirming the user"));
            }
            auto grant = createSession(c, userId, "password");
            if (!grant) {
              return fail(databaseError(grant.error(), "creating the session"));
            }
            auto session = service.sessionResponse(c, *grant);
            if (!session) {
              return fail(session.error());
            }
            return SignUpOutcome{std::move(session).value(), std::nullopt};
          }
          auto mail = prepareEmailLink(service, c, userId, email, EmailLinkKind::Confirmation,
                                       *pkce, redirectTo);
          if (!mail) {
            return fail(mail.error());
          }
          auto user = loadUserJson(c, userId);
          // The row was found or created in this same transaction, so its absence is a server
          // error, not an ordinary "not found".
          if (!user || !*user) {
            return fail(AuthError{500, "unexpected_failure", "Database error reading the user"});
          }
          return SignUpOutcome{std::move(**user), std::move(mail).value()};
        });
    if (!done) {
      return fail(done.error());
    }
    // Sent after the transaction, so a slow delivery does not keep its locks. If delivery fails,
    // the caller gets an error but the account stays; a retry finds it unconfirmed and prepares
    // another link.
    if (done->mail) {
      if (auto sent = deliverEmail(service, *done->mail); !sent) {
        return fail(sent.error());
      }
    }
    return std::move(done->body);
  }();
  sendOutcome(res, outcome);
}

}  // namespace veltumo::auth
