/*
 * Signs users in through an OpenID Connect provider in two requests. The first stores a flow with
 * the hash of a random state and sends the browser to the consent page; the second takes the flow
 * back by that state, trades the provider's code for claims, finds or creates the user and
 * redirects to the application. The stored flow is what joins the two, so the redirect target and
 * the PKCE choice come from it and not from the callback's query.
 */
#include "auth/AuthService.h"
#include "auth/AuthTransaction.h"
#include "auth/FlowStore.h"
#include "auth/SecureToken.h"
#include "auth/UrlCoding.h"
#include "auth/UserStore.h"
#include "common/Log.h"

namespace veltumo::auth {
namespace {

// Used both to match the provider parameter and as the provider name of stored identities, so
// changing it would stop existing identities from being found.
constexpr const char* kProvider = "google";

// Query parameters of /authorize that are handed on to the provider's consent page.
constexpr const char* kForwardedParams[] = {"prompt", "login_hint", "hd", "access_type"};

// OAuth requires the redirect_uri of the code exchange to equal the one sent to the consent page,
// so both handlers take it from here.
std::string callbackUrl(const AuthService& service) {
  return service.authBaseUrl() + "/callback";
}

// The user metadata a provider account brings, taken from its standard claims.
nlohmann::json providerMetadata(const nlohmann::json& claims, const std::string& issuer) {
  nlohmann::json metadata = nlohmann::json::object();
  for (const char* name : {"sub", "name", "given_name", "family_name", "picture", "email"}) {
    if (const auto value = stringMember(claims, name)) {
      metadata[name] = *value;
    }
  }
  if (metadata.contains("name")) {
    metadata["full_name"] = metadata["name"];
  }
  if (metadata.contains("picture")) {
    metadata["avatar_url"] = metadata["picture"];
  }
  // The claims must contain sub, because operator[] on a const object has no answer for a missing
  // key. userForClaims further needs it to be a string.
  metadata["provider_id"] = claims["sub"];
  // Accepts the boolean true as well as the string "true"; a missing claim counts as unverified.
  // The result is a plain boolean, which userForClaims relies on.
  metadata["email_verified"] = claims.value("email_verified", nlohmann::json(false)) == true ||
                               claims.value("email_verified", nlohmann::json("")) == "true";
  if (!issuer.empty()) {
    metadata["iss"] = issuer;
  }
  return metadata;
}

// A provider's error code, kept to a plain token so it cannot shape the redirect.
std::string plainToken(const std::string& text, const std::string& fallback) {
  std::string out;
  // Looks at the first 64 characters and drops what is not allowed: "access-denied!" becomes
  // "accessdenied". If nothing is left, the fallback stands in.
  for (char c : text.substr(0, 64)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      out.push_back(c);
    }
  }
  return out.empty() ? fallback : out;
}

// Reports a failure where the application would have looked for the result: in the query for PKCE,
// in the fragment otherwise. The description may be the provider's own text, hence the cut at 300
// bytes.
std::string flowErrorRedirect(const FlowState& flow,
                              const std::string& error,
                              const std::string& code,
                              const std::string& description) {
  const QueryParams params = {
      {"error", error}, {"error_code", code}, {"error_description", description.substr(0, 300)}};
  return flow.isPkce() ? appendQuery(flow.redirectTo, params)
                       : withFragment(flow.redirectTo, params);
}

// Finds or creates the user of a provider account. An existing account with the same address
// is linked only when the provider vouches for the address.
Result<std::string, AuthError> userForClaims(PgConnection& c,
                                             const nlohmann::json& claims,
                                             const nlohmann::json& metadata) {
  // The lookup goes by the provider's subject before the address, so a user whose address has
  // changed at the provider is still recognised.
  const std::string subject = claims["sub"].get<std::string>();
  auto known = findUserByIdentity(c, kProvider, subject);
  if (!known) {
    return fail(databaseError(known.error(), "reading the identity"));
  }
  if (*known) {
    // Called for an already linked identity too, to hand over the metadata of this sign-in.
    if (auto linked = linkIdentity(c, **known, kProvider, subject, metadata); !linked) {
      return fail(databaseError(linked.error(), "saving the identity"));
    }
    return **known;
  }
  const std::string email = normalizeEmail(stringMember(claims, "email").value_or(""));
  const bool verified = metadata["email_verified"] == true;
  // Only an unknown subject gets this far, and from here the address is what finds or creates the
  // account.
  if (email.empty()) {
    return fail(AuthError{400, "provider_email_needs_verification",
                          "Error getting user email from external provider"});
  }
  auto existing = findUserByEmail(c, email);
  if (!existing) {
    return fail(databaseError(existing.error(), "reading the user"));
  }
  if (*existing) {
    if (!verified) {
      return fail(AuthError{400, "provider_email_needs_verification",
                            "Unverified email with " + std::string(kProvider)});
    }
    // Whoever set a password before never proved owning the address; the provider just did. That
    // password goes, so a sign-up made in the owner's name cannot take over the account.
    if (auto accepted = acceptEmailProof(c, (*existing)->id); !accepted) {
      return fail(databaseError(accepted.error(), "updating the user"));
    }
    if (auto linked = linkIdentity(c, (*existing)->id, kProvider, subject, metadata); !linked) {
      return fail(databaseError(linked.error(), "saving the identity"));
    }
    if (auto confirmed = confirmEmail(c, (*existing)->id); !confirmed) {
      return fail(databaseError(confirmed.error(), "confirming the user"));
    }
    return (*existing)->id;
  }
  NewUser user;
  user.email = email;
  user.userMetadata = metadata;
  // An unverified address can still open a new account, but it starts unconfirmed; joining an
  // existing account is what demands the proof.
  user.confirmed = verified;
  user.provider = kProvider;
  user.providerId = subject;
  user.identityData = metadata;
  auto created = createUser(c, user);
  if (!created) {
    return fail(databaseError(created.error(), "saving new user"));
  }
  return std::move(created).value();
}

}  // namespace

// Prepares the flow and sends the browser to the consent page. The lambda gives every failing step
// the same exit: a JSON error answer, with no redirect to the application.
void handleAuthorize(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  auto outcome = [&]() -> Result<std::string, AuthError> {
    if (queryParam(req, "provider").value_or("") != kProvider || !service.google().enabled()) {
      return fail(badRequest("Unsupported provider: provider is not enabled"));
    }
    auto pkce = AuthService::readPkce(queryParam(req, "code_challenge"),
                                      queryParam(req, "code_challenge_method"));
    if (!pkce) {
      return fail(pkce.error());
    }
    // Asked before a connection is acquired and the flow saved, so an unreachable provider leaves
    // no unused row behind.
    auto endpoints = service.google().endpoints();
    if (!endpoints) {
      logError("auth: the OpenID Connect provider is unreachable: " + endpoints.error());
      return fail(AuthError{500, "unexpected_failure", "Could not reach the identity provider"});
    }
    // The raw state travels only through the browser, while the row keeps its SHA-256, so the
    // stored value cannot be presented as a state.
    const std::string state = randomToken();
    NewFlow flow;
    flow.providerType = kProvider;
    flow.authenticationMethod = "oauth";
    flow.codeChallenge = pkce->challenge;
    flow.codeChallengeMethod = pkce->method;
    flow.redirectTo = service.redirectFor(req);
    flow.oauthStateHash = sha256Hex(state);
    flow.lifetimeSeconds = kOAuthFlowLifetimeSeconds;
    auto conn = acquireConnection(service.db());
    if (!conn) {
      return fail(conn.error());
    }
    // The flow has to be stored before the browser leaves, or the callback would find nothing for
    // its state.
    auto created = inTransaction(conn->get(), [&](PgConnection& c) -> Result<bool, AuthError> {
      if (auto r = createFlow(c, flow); !r) {
        return fail(databaseError(r.error(), "saving the flow state"));
      }
      return true;
    });
    if (!created) {
      return fail(created.error());
    }
    // The base scopes are always requested because the callback needs the subject and the address;
    // "scopes=calendar" gives "openid email profile calendar".
    std::string scope = "openid email profile";
    if (const auto extra = queryParam(req, "scopes"); extra && !extra->empty()) {
      scope += " " + *extra;
    }
    QueryParams params = {{"client_id", service.google().settings().clientId},
                          {"redirect_uri", callbackUrl(service)},
                          {"response_type", "code"},
                          {"scope", scope},
                          {"state", state}};
    // Only the listed names are handed on, so a caller cannot add a second client_id or
    // redirect_uri through the query.
    for (const char* name : kForwardedParams) {
      if (const auto value = queryParam(req, name)) {
        params.emplace_back(name, *value);
      }
    }
    return appendQuery(endpoints->authorizeUrl, params);
  }();
  if (!outcome) {
    sendAuthError(res, outcome.error());
    return;
  }
  setApiVersionHeader(res);
  res.set_redirect(*outcome, 302);
}

// Takes the flow, fetches the claims, then writes the user and the result. Until the flow is known
// there is no application address to answer to, so failures end as a JSON error or at the site
// URL; afterwards they go to the flow's own redirect target.
void handleCallback(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  setApiVersionHeader(res);
  const std::string state = queryParam(req, "state").value_or("");
  auto conn = acquireConnection(service.db());
  if (!conn) {
    sendAuthError(res, conn.error());
    return;
  }
  auto flow = inTransaction(conn->get(),
                            [&](PgConnection& c) -> Result<std::optional<FlowState>, AuthError> {
                              // A missing state is handled like an unknown one, without asking the
                              // database.
                              if (state.empty()) {
                                return std::optional<FlowState>{};
                              }
                              auto taken = takeFlowByOAuthState(c, state);
                              if (!taken) {
                                return fail(databaseError(taken.error(), "reading the flow"));
                              }
                              return std::move(taken).value();
                            });
  if (!flow) {
    sendAuthError(res, flow.error());
    return;
  }
  if (!*flow) {
    res.set_redirect(appendQuery(service.config().siteUrl,
                                 {{"error", "invalid_request"},
                                  {"error_code", "bad_oauth_state"},
                                  {"error_description", "OAuth state is invalid or has expired"}}),
                     303);
    return;
  }
  const FlowState& pending = **flow;
  // The state is already used up at this point, so after a refusal at the provider the user has to
  // begin again at /authorize.
  if (const auto error = queryParam(req, "error")) {
    res.set_redirect(flowErrorRedirect(pending, plainToken(*error, "access_denied"),
                                       plainToken(*error, "access_denied"),
                                       queryParam(req, "error_description").value_or(*error)),
                     303);
    return;
  }
  const std::string code = queryParam(req, "code").value_or("");
  if (code.empty()) {
    res.set_redirect(flowErrorRedirect(pending, "invalid_request", "bad_oauth_callback",
                                       "OAuth callback with missing authorization code"),
                     303);
    return;
  }
  // The provider round trip happens outside any transaction.
  auto claims = service.google().fetchClaims(code, callbackUrl(service));
  // The log gets the detailed reason, the browser only a general one.
  if (!claims) {
    logError("auth: the OpenID Connect code exchange failed: " + claims.error());
    res.set_redirect(flowErrorRedirect(pending, "server_error", "unexpected_failure",
                                       "Unable to exchange external code"),
                     303);
    return;
  }
  const nlohmann::json metadata = providerMetadata(*claims, service.google().settings().issuer);
  // Finding or creating the user and issuing the code or session share one transaction, whose
  // result is the finished redirect URL.
  auto target = inTransaction(conn->get(), [&](PgConnection& c) -> Result<std::string, AuthError> {
    auto userId = userForClaims(c, *claims, metadata);
    if (!userId) {
      return fail(userId.error());
    }
    if (pending.isPkce()) {
      // The flow row itself was kept (only its state was cleared) so it can carry the code.
      auto authCode = issueAuthCode(c, pending.id, *userId);
      if (!authCode) {
        return fail(databaseError(authCode.error(), "issuing the code"));
      }
      return appendQuery(pending.redirectTo, {{"code", *authCode}});
    }
    // Only the implicit flow creates its session here; a PKCE flow has returned above with a code
    // that the client still has to redeem with its verifier.
    auto grant = createSession(c, *userId, "oauth");
    if (!grant) {
      return fail(databaseError(grant.error(), "creating the session"));
    }
    auto session = service.sessionResponse(c, *grant);
    if (!session) {
      return fail(session.error());
    }
    // Browsers do not send the fragment to the server, so the tokens stay out of the request for
    // the target page. The numbers become strings because the parameters are text.
    return withFragment(
        pending.redirectTo,
        {{"access_token", (*session)["access_token"].get<std::string>()},
         {"expires_at", std::to_string((*session)["expires_at"].get<std::int64_t>())},
         {"expires_in", std::to_string((*session)["expires_in"].get<int>())},
         {"refresh_token", grant->refreshToken},
         {"token_type", "bearer"},
         {"provider", kProvider}});
  });
  if (!target) {
    // Splits the failures for the application: a 400 such as an unverified address becomes
    // access_denied, a 500 becomes server_error. The precise code still goes along as error_code.
    const bool serverFault = target.error().status >= 500;
    res.set_redirect(flowErrorRedirect(pending, serverFault ? "server_error" : "access_denied",
                                       target.error().code, target.error().msg),
                     303);
    return;
  }
  res.set_redirect(*target, 303);
}

}  // namespace veltumo::auth
