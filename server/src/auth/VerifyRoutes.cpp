/*
 * Redeems the tokens mailed in auth links and answers with a session or an auth code.
 * handleVerifyLink serves a followed link and always ends in a redirect, while handleVerifyPost
 * serves an API call and hands a JSON outcome to sendOutcome. Both map the requested type to the
 * token kinds it may redeem and then, inside one transaction, consume the token, record the proof
 * of the address through provenByLink and create the session. The link handler has one more path:
 * a token tied to a flow state yields a code in the query instead of a session.
 */
#include "auth/AuthService.h"
#include "auth/AuthTransaction.h"
#include "auth/FlowStore.h"
#include "auth/RedirectAllowList.h"
#include "auth/UrlCoding.h"
#include "auth/UserStore.h"

namespace veltumo::auth {
namespace {

// Which stored token kinds a link type may redeem ("" when the type is not one we send).
std::string tokenTypesFor(const std::string& linkType) {
  if (linkType == "signup") {
    return "confirmation";
  }
  // A magic link may also redeem a confirmation token. From then on the stored kind, not this
  // type, decides what provenByLink does and which session method is recorded.
  if (linkType == "magiclink") {
    return "magiclink,confirmation";
  }
  if (linkType == "recovery") {
    return "recovery";
  }
  if (linkType == "email") {
    return "confirmation,magiclink";
  }
  return "";
}

// Takes the kind of the token that was consumed, not the type in the request: an "email" request
// that redeemed a confirmation token gives "email/signup", one that redeemed a magic link token
// gives "magiclink".
std::string sessionMethodFor(const std::string& tokenType) {
  if (tokenType == "confirmation") {
    return "email/signup";
  }
  return tokenType;  // "magiclink", "recovery"
}

std::string linkTypeFor(const std::string& tokenType) {
  return tokenType == "confirmation" ? "signup" : tokenType;
}

// Following a mailed link proves the address. A sign-up's own confirmation accepts that sign-up
// with its password; a magic or recovery link is a sign-in by the owner, before which a password
// nobody proved goes (with its sessions).
Result<void, AuthError> provenByLink(PgConnection& conn, const OneTimeToken& link) {
  if (link.tokenType != "confirmation") {
    if (auto accepted = acceptEmailProof(conn, link.userId); !accepted) {
      return fail(databaseError(accepted.error(), "updating the user"));
    }
  }
  // Reached for sign-up and sign-in links alike, so a user who only ever opened a recovery mail
  // ends up confirmed too.
  if (auto confirmed = confirmEmail(conn, link.userId); !confirmed) {
    return fail(databaseError(confirmed.error(), "confirming the user"));
  }
  return {};
}

// A redirect that tells the page what went wrong: in the query for PKCE flows (the desktop
// callback refuses fragments), in the fragment for the implicit flow.
std::string errorRedirect(const std::string& target,
                          bool pkce,
                          const std::string& error,
                          const std::string& code,
                          const std::string& description) {
  const QueryParams params = {
      {"error", error}, {"error_code", code}, {"error_description", description}};
  return pkce ? appendQuery(target, params) : withFragment(target, params);
}

}  // namespace

void handleVerifyLink(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  // When both names are present, token wins; when neither is, the empty string is refused below.
  const std::string token =
      queryParam(req, "token").value_or(queryParam(req, "token_hash").value_or(""));
  const std::string linkType = queryParam(req, "type").value_or("");
  // Read from the raw token, because an error redirect has to choose between query and fragment
  // even when no stored token was found.
  const bool pkce = token.starts_with("pkce_");
  // Worked out before anything can fail: errors go here, since the target stored with the link is
  // known only after the token has been consumed.
  const std::string fallback = service.redirectFor(req);
  const std::string types = tokenTypesFor(linkType);

  auto redirect = [&]() -> Result<std::string, AuthError> {
    if (token.empty() || types.empty()) {
      return fail(AuthError{403, "otp_expired", "Email link is invalid or has expired"});
    }
    auto conn = acquireConnection(service.db());
    if (!conn) {
      return fail(conn.error());
    }
    return inTransaction(conn->get(), [&](PgConnection& c) -> Result<std::string, AuthError> {
      auto consumed = consumeOneTimeToken(c, token, types);
      if (!consumed) {
        return fail(databaseError(consumed.error(), "reading the link token"));
      }
      // There are two layers: the outer Result fails on a database error, the inner value is empty
      // when no token matched. The second case gets the same message as a link with a missing
      // token or unknown type.
      if (!*consumed) {
        return fail(AuthError{403, "otp_expired", "Email link is invalid or has expired"});
      }
      const OneTimeToken& link = **consumed;
      const std::string target = chooseRedirect(link.redirectTo, service.config().redirectAllowList,
                                                service.config().siteUrl);
      if (auto proven = provenByLink(c, link); !proven) {
        return fail(proven.error());
      }
      // A link that belongs to a flow puts no tokens in the URL, only a code issued for that flow
      // and user. The branch returns before createSession, so no session is created here.
      if (link.flowStateId) {
        auto flow = findFlow(c, *link.flowStateId);
        if (!flow) {
          return fail(databaseError(flow.error(), "reading the flow state"));
        }
        if (!*flow) {
          return fail(AuthError{403, "flow_state_expired", "Email link is invalid or has expired"});
        }
        auto code = issueAuthCode(c, (*flow)->id, link.userId);
        if (!code) {
          return fail(databaseError(code.error(), "issuing the code"));
        }
        return appendQuery(target, {{"code", *code}});
      }
      auto grant = createSession(c, link.userId, sessionMethodFor(link.tokenType));
      if (!grant) {
        return fail(databaseError(grant.error(), "creating the session"));
      }
      auto session = service.sessionResponse(c, *grant);
      if (!session) {
        return fail(session.error());
      }
      // Browsers do not send the fragment to the server, so the tokens stay out of the request for
      // the target page.
      return withFragment(
          target, {{"access_token", (*session)["access_token"].get<std::string>()},
                   {"expires_at", std::to_string((*session)["expires_at"].get<std::int64_t>())},
                   {"expires_in", std::to_string((*session)["expires_in"].get<int>())},
                   {"refresh_token", grant->refreshToken},
                   {"token_type", "bearer"},
                   {"type", linkTypeFor(link.tokenType)}});
    });
  }();

  setApiVersionHeader(res);
  if (redirect) {
    res.set_redirect(*redirect, 303);
    return;
  }
  const AuthError& error = redirect.error();
  // The code inside the error is replaced and only its message passes through: a 403 goes out as
  // access_denied with otp_expired, a 500 as server_error with unexpected_failure.
  const bool serverFault = error.status >= 500;
  res.set_redirect(errorRedirect(fallback, pkce, serverFault ? "server_error" : "access_denied",
                                 serverFault ? "unexpected_failure" : "otp_expired", error.msg),
                   303);
}

void handleVerifyPost(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Result<nlohmann::json, AuthError> {
    // A link opened from a mail cannot carry a key, but this API call must, and it is checked
    // before the body is parsed.
    if (auto key = service.checkApiKey(req); !key) {
      return fail(key.error());
    }
    auto body = parseBody(req);
    if (!body) {
      return fail(body.error());
    }
    const std::string token =
        stringMember(*body, "token_hash").value_or(stringMember(*body, "token").value_or(""));
    const std::string types = tokenTypesFor(stringMember(*body, "type").value_or(""));
    if (token.empty() || types.empty()) {
      return fail(AuthError{403, "otp_expired", "Token has expired or is invalid"});
    }
    auto conn = acquireConnection(service.db());
    if (!conn) {
      return fail(conn.error());
    }
    return inTransaction(conn->get(), [&](PgConnection& c) -> Result<nlohmann::json, AuthError> {
      auto consumed = consumeOneTimeToken(c, token, types);
      if (!consumed) {
        return fail(databaseError(consumed.error(), "reading the link token"));
      }
      if (!*consumed) {
        return fail(AuthError{403, "otp_expired", "Token has expired or is invalid"});
      }
      if (auto proven = provenByLink(c, **consumed); !proven) {
        return fail(proven.error());
      }
      auto grant = createSession(c, (*consumed)->userId, sessionMethodFor((*consumed)->tokenType));
      if (!grant) {
        return fail(databaseError(grant.error(), "creating the session"));
      }
      return service.sessionResponse(c, *grant);
    });
  }();
  sendOutcome(res, outcome);
}

}  // namespace veltumo::auth
