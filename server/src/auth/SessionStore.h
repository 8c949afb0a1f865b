#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "auth/AuthError.h"
#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo::auth {

// A session as the token issuer needs it. refreshToken is the raw value handed to the client
// once; the database keeps only its SHA-256.
struct SessionGrant {
  std::string userId;
  std::string sessionId;
  std::string refreshToken;
  nlohmann::json amr = nlohmann::json::array();
  std::string aal = "aal1";
};

// Opens a session for a sign-in by `method` ("password", "otp", "recovery", "oauth", ...) and
// records the sign-in time.
Result<SessionGrant, PgError> createSession(PgConnection& conn,
                                            const std::string& userId,
                                            const std::string& method);

inline constexpr const char* kRefreshTokenAlreadyUsed = "refresh_token_already_used";

// Exchanges a refresh token for a new one of the same session. The old token stops working:
// using it again answers refresh_token_already_used.
Result<SessionGrant, AuthError> rotateRefreshToken(PgConnection& conn,
                                                   const std::string& refreshToken);

// Ends the session a refresh token belongs to, with every refresh token of that session.
Result<void, PgError> endSessionOfRefreshToken(PgConnection& conn,
                                               const std::string& refreshToken);

Result<bool, PgError> sessionExists(PgConnection& conn,
                                    const std::string& sessionId,
                                    const std::string& userId);

enum class LogoutScope { Global, Local, Others };

// Ends the sessions of a user that the scope names (with their refresh tokens).
Result<void, PgError> endSessions(PgConnection& conn,
                                  const std::string& userId,
                                  const std::string& currentSessionId,
                                  LogoutScope scope);

}  // namespace veltumo::auth
