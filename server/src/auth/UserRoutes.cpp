/*
 * Serves the signed-in user: reading the account, changing its password or metadata, and logging
 * out. Each handler checks the API key, takes a connection and has authenticate turn the request
 * into a caller, whose user and session ids steer the rest. Input is checked before a connection
 * is taken, and the handlers' early returns end in one outcome that is sent at the bottom.
 */
#include "auth/AuthService.h"
#include "auth/AuthTransaction.h"
#include "auth/PasswordHash.h"
#include "auth/UserStore.h"

namespace veltumo::auth {
namespace {

using Outcome = Result<nlohmann::json, AuthError>;

// Folds the two layers of loadUserJson into one result: a database failure and a missing row
// become different errors, and anything else is the user object.
Outcome loadUser(PgConnection& conn, const std::string& userId) {
  auto user = loadUserJson(conn, userId);
  if (!user) {
    return fail(databaseError(user.error(), "reading the user"));
  }
  if (!*user) {
    return fail(userNotFound());
  }
  return std::move(**user);
}

}  // namespace

void handleGetUser(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Outcome {
    if (auto key = service.checkApiKey(req); !key) {
      return fail(key.error());
    }
    auto conn = acquireConnection(service.db());
    if (!conn) {
      return fail(conn.error());
    }
    auto caller = service.authenticate(req, conn->get());
    if (!caller) {
      return fail(caller.error());
    }
    return loadUser(conn->get(), caller->userId);
  }();
  sendOutcome(res, outcome);
}

void handleUpdateUser(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Outcome {
    if (auto key = service.checkApiKey(req); !key) {
      return fail(key.error());
    }
    auto body = parseBody(req);
    if (!body) {
      return fail(body.error());
    }
    const auto password = stringMember(*body, "password");
    if (password) {
      if (auto checked = checkNewPassword(password); !checked) {
        return fail(checked.error());
      }
    }
    // Stays JSON null when no data was sent, which the is_object test in the transaction reads as
    // "nothing to merge". An empty object does count as sent and still refreshes updated_at.
    nlohmann::json metadata;
    if (const auto data = body->find("data"); data != body->end() && !data->is_null()) {
      if (!data->is_object()) {
        return fail(badRequest("data must be an object"));
      }
      if (auto checked = checkUserMetadata(*data); !checked) {
        return fail(checked.error());
      }
      metadata = *data;
    }

    auto conn = acquireConnection(service.db());
    if (!conn) {
      return fail(conn.error());
    }
    auto caller = service.authenticate(req, conn->get());
    if (!caller) {
      return fail(caller.error());
    }
    // The caller holds only ids, while the checks below need the stored address and password hash.
    auto user = findUserById(conn->get(), caller->userId);
    if (!user) {
      return fail(databaseError(user.error(), "reading the user"));
    }
    if (!*user) {
      return fail(userNotFound());
    }
    // Sending the current address back is accepted, even with other letter case or outer spaces,
    // because the normalized form is compared. An implausible address normalizes to empty and so
    // counts as a change.
    if (const auto email = stringMember(*body, "email");
        email && normalizeEmail(*email) != (*user)->email) {
      return fail(
          AuthError{422, "validation_failed", "Changing the email address is not supported"});
    }
    // Filled only when a password was sent, so it also tells the transaction whether to write one.
    // The slow verifying and hashing happen before the transaction begins.
    std::optional<std::string> hash;
    if (password) {
      // An account without a password, such as one made through a magic link, has nothing to
      // compare and may set its first one here.
      if ((*user)->passwordHash && verifyPassword(*password, *(*user)->passwordHash)) {
        return fail(AuthError{422, "same_password",
                              "New password should be different from the old password."});
      }
      hash = hashPassword(*password);
      if (!hash) {
        return fail(AuthError{500, "unexpected_failure", "Could not hash the password"});
      }
    }
    // The new hash, the end of the other sessions and the merged metadata belong together, so one
    // transaction holds all three.
    return inTransaction(conn->get(), [&](PgConnection& c) -> Outcome {
      if (hash) {
        if (auto set = setPasswordHash(c, caller->userId, *hash); !set) {
          return fail(databaseError(set.error(), "saving the password"));
        }
        // A new password ends every other session: whoever knew the old one is signed out.
        if (auto ended = endSessions(c, caller->userId, caller->sessionId, LogoutScope::Others);
            !ended) {
          return fail(databaseError(ended.error(), "ending other sessions"));
        }
      }
      if (metadata.is_object()) {
        auto merged = mergeUserMetadata(c, caller->userId, metadata, kMaxUserMetadataBytes);
        if (!merged) {
          return fail(databaseError(merged.error(), "saving the user"));
        }
        // The limit applies to stored and new keys together, so data that passed the earlier check
        // can still be refused here.
        if (!*merged) {
          return fail(userMetadataTooLarge());
        }
      }
      // Read on the same connection within the transaction, so the answer already shows the
      // changes made above.
      return loadUser(c, caller->userId);
    });
  }();
  sendOutcome(res, outcome);
}

void handleLogout(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Outcome {
    if (auto key = service.checkApiKey(req); !key) {
      return fail(key.error());
    }
    // Without a scope, logout is global. An unknown scope is refused rather than widened to the
    // default, and before any connection is taken.
    const std::string scopeText = queryParam(req, "scope").value_or("global");
    LogoutScope scope;
    if (scopeText == "global") {
      scope = LogoutScope::Global;
    } else if (scopeText == "local") {
      scope = LogoutScope::Local;
    } else if (scopeText == "others") {
      scope = LogoutScope::Others;
    } else {
      return fail(badRequest("Unsupported logout scope \"" + scopeText + "\""));
    }
    auto conn = acquireConnection(service.db());
    if (!conn) {
      return fail(conn.error());
    }
    auto caller = service.authenticate(req, conn->get());
    if (!caller) {
      return fail(caller.error());
    }
    // The session id tells the scopes apart: local and others need to know which session is the
    // caller's own.
    if (auto ended = endSessions(conn->get(), caller->userId, caller->sessionId, scope); !ended) {
      return fail(databaseError(ended.error(), "ending sessions"));
    }
    // Only marks success; this value is not sent.
    return nlohmann::json();
  }();
  // Success is a 204, which has no body, so this handler writes the response itself instead of
  // using sendOutcome.
  if (outcome) {
    setApiVersionHeader(res);
    res.status = 204;
    return;
  }
  sendAuthError(res, outcome.error());
}

}  // namespace veltumo::auth
