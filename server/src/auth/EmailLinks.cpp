/*
 * Builds the mails that carry a one-time link and hands them to the mailer. Preparing and sending
 * are separate steps: prepareEmailLink writes the flow, the token and the sent time on the
 * caller's connection, and deliverEmail touches no database. A caller must commit between the two,
 * or a mail could carry a link whose token was rolled back.
 */
#include "auth/EmailLinks.h"

#include "auth/FlowStore.h"
#include "auth/UrlCoding.h"
#include "auth/UserStore.h"
#include "common/Log.h"

namespace veltumo::auth {
namespace {

struct LinkTraits {
  const char* tokenType;   // auth.one_time_tokens.token_type
  const char* linkType;    // the link's type parameter
  const char* flowMethod;  // amr method of the session the link leads to
  const char* subject;
  const char* intro;
};

// A confirmation is stored as token type "confirmation" but its link says "signup", so code that
// looks up the token has to translate between them. Recovery returns after the switch, which gives
// every path a value.
LinkTraits traitsOf(EmailLinkKind kind) {
  switch (kind) {
    case EmailLinkKind::Confirmation:
      return {"confirmation", "signup", "email/signup", "Confirm your Veltumo account",
              "Follow this link to confirm your e-mail address and sign in:"};
    case EmailLinkKind::MagicLink:
      return {"magiclink", "magiclink", "magiclink", "Your Veltumo sign-in link",
              "Follow this link to sign in to Veltumo:"};
    case EmailLinkKind::Recovery:
      break;
  }
  return {"recovery", "recovery", "recovery", "Reset your Veltumo password",
          "Follow this link to choose a new password:"};
}

}  // namespace

Result<MailMessage, AuthError> prepareEmailLink(AuthService& service,
                                                PgConnection& conn,
                                                const std::string& userId,
                                                const std::string& email,
                                                EmailLinkKind kind,
                                                const PkceRequest& pkce,
                                                const std::string& redirectTo) {
  const LinkTraits traits = traitsOf(kind);
  std::optional<std::string> flowId;
  // Without a challenge no flow is made and flowId stays empty, which also decides whether the
  // token gets its "pkce_" prefix.
  if (pkce.challenge) {
    NewFlow flow;
    flow.userId = userId;
    flow.providerType = kind == EmailLinkKind::Recovery    ? "recovery"
                        : kind == EmailLinkKind::MagicLink ? "magiclink"
                                                           : "email";
    flow.authenticationMethod = traits.flowMethod;
    flow.codeChallenge = pkce.challenge;
    flow.codeChallengeMethod = pkce.method;
    flow.redirectTo = redirectTo;
    flow.lifetimeSeconds = kEmailLinkLifetimeSeconds;
    auto created = createFlow(conn, flow);
    if (!created) {
      return fail(databaseError(created.error(), "saving the flow state"));
    }
    flowId = std::move(created).value();
  }
  // Comes after createFlow because the token row stores the flow's id. Both rows get the same
  // lifetime and redirect.
  auto token = createOneTimeToken(conn, userId, traits.tokenType, flowId, redirectTo,
                                  kEmailLinkLifetimeSeconds);
  if (!token) {
    return fail(databaseError(token.error(), "saving the link token"));
  }
  if (auto sent = markSentAt(conn, userId, kind == EmailLinkKind::Recovery); !sent) {
    return fail(databaseError(sent.error(), "updating the user"));
  }
  const std::string link = service.authBaseUrl() + "/verify?" +
                           encodeParams({{"token", *token}, {"type", traits.linkType}});
  MailMessage message;
  message.to = email;
  message.subject = traits.subject;
  message.actionLink = link;
  // The "one hour" here is fixed text and has to change together with kEmailLinkLifetimeSeconds.
  message.text = std::string(traits.intro) + "\n\n" + link +
                 "\n\nThe link works once and expires in one hour. If you did not ask for it, "
                 "you can ignore this message.\n";
  return message;
}

// The mailer's own error goes only to the log; the client gets a general message.
Result<void, AuthError> deliverEmail(AuthService& service, const MailMessage& message) {
  if (auto sent = service.mailer().send(message); !sent) {
    logError("auth: could not send \"" + message.subject + "\" to " + message.to + ": " +
             sent.error());
    return fail(AuthError{500, "unexpected_failure", "Error sending email"});
  }
  return {};
}

}  // namespace veltumo::auth
