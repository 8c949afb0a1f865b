#pragma once

#include <optional>
#include <string>

#include "auth/AuthError.h"
#include "auth/Pkce.h"
#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo::auth {

// A sign-in that leaves the application (e-mail link, OAuth provider) and comes back later.
// With a code challenge it ends in an authorization code for POST /token?grant_type=pkce;
// without one (implicit flow) it ends in tokens in the redirect's fragment.
struct FlowState {
  std::string id;
  std::optional<std::string> userId;
  std::string providerType;          // "email", "magiclink", "recovery", "google"
  std::string authenticationMethod;  // amr method of the resulting session
  std::optional<std::string> codeChallenge;
  std::optional<PkceMethod> codeChallengeMethod;
  std::string redirectTo;

  bool isPkce() const { return codeChallenge.has_value(); }
};

struct NewFlow {
  std::optional<std::string> userId;
  std::string providerType;
  std::string authenticationMethod;
  std::optional<std::string> codeChallenge;
  std::optional<PkceMethod> codeChallengeMethod;
  std::string redirectTo;
  std::optional<std::string> oauthStateHash;
  int lifetimeSeconds = 3600;
};

Result<std::string, PgError> createFlow(PgConnection& conn, const NewFlow& flow);

// Finds the flow an OAuth provider's `state` belongs to and clears the state, so it works once.
// Expired flows are not found.
Result<std::optional<FlowState>, PgError> takeFlowByOAuthState(PgConnection& conn,
                                                               const std::string& state);

Result<std::optional<FlowState>, PgError> findFlow(PgConnection& conn, const std::string& id);

// Gives a PKCE flow its authorization code (valid for five minutes) and answers the raw code.
Result<std::string, PgError> issueAuthCode(PgConnection& conn,
                                           const std::string& flowId,
                                           const std::string& userId);

// Exchanges an authorization code and its verifier for the flow's user and sign-in method.
// The code works once; a wrong verifier is refused and leaves the code usable by its owner.
Result<FlowState, AuthError> redeemAuthCode(PgConnection& conn,
                                            const std::string& authCode,
                                            const std::string& codeVerifier);

// One-time tokens of e-mail links: "confirmation", "magiclink", "recovery".
struct OneTimeToken {
  std::string userId;
  std::string tokenType;
  std::optional<std::string> flowStateId;
  std::string redirectTo;
};

// Creates the link token, replacing the user's earlier one of the same type. Tokens of a PKCE
// flow start with "pkce_" so that even an unknown token tells which way errors are reported.
Result<std::string, PgError> createOneTimeToken(PgConnection& conn,
                                                const std::string& userId,
                                                const std::string& tokenType,
                                                const std::optional<std::string>& flowStateId,
                                                const std::string& redirectTo,
                                                int lifetimeSeconds);

// Finds, removes and answers an unexpired token whose type is one of `types` (comma-separated).
Result<std::optional<OneTimeToken>, PgError> consumeOneTimeToken(PgConnection& conn,
                                                                 const std::string& token,
                                                                 const std::string& types);

}  // namespace veltumo::auth
