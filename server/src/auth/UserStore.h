#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/Result.h"
#include "db/PgConnection.h"

namespace veltumo::auth {

// The columns of auth.users that sign-in decisions need.
struct UserRow {
  std::string id;
  std::string email;
  std::optional<std::string> passwordHash;
  bool emailConfirmed = false;
  bool emailUnproven = false;  // confirmed without a mail: nobody has proven the address yet
};

// Lower-cases and trims an e-mail address; empty when it is not a plausible address (one "@",
// something on both sides, a dot in the domain, no white space or control characters).
std::string normalizeEmail(std::string_view email);

// The canonical 8-4-4-4-12 hex form; checked before a text reaches a uuid cast.
bool looksLikeUuid(std::string_view text);

Result<std::optional<UserRow>, PgError> findUserByEmail(PgConnection& conn,
                                                        const std::string& email);
Result<std::optional<UserRow>, PgError> findUserById(PgConnection& conn, const std::string& id);

struct NewUser {
  std::string email;
  std::optional<std::string> passwordHash;
  nlohmann::json userMetadata = nlohmann::json::object();
  bool confirmed = false;
  bool emailUnproven = false;
  std::string provider = "email";  // first identity and app_metadata provider
  std::string providerId;          // the provider's subject; empty: the new user's id
  nlohmann::json identityData = nlohmann::json::object();
};

// Inserts the user and its first identity; answers the new id.
Result<std::string, PgError> createUser(PgConnection& conn, const NewUser& user);

// Adds (or refreshes) an identity of a provider for an existing user and lists the provider in
// app_metadata.providers.
Result<void, PgError> linkIdentity(PgConnection& conn,
                                   const std::string& userId,
                                   const std::string& provider,
                                   const std::string& providerId,
                                   const nlohmann::json& identityData);

// The user of an identity, if any.
Result<std::optional<std::string>, PgError> findUserByIdentity(PgConnection& conn,
                                                               const std::string& provider,
                                                               const std::string& providerId);

Result<void, PgError> confirmEmail(PgConnection& conn, const std::string& userId);
// Marks an account whose password was just set without anyone proving its address.
Result<void, PgError> markEmailUnproven(PgConnection& conn, const std::string& userId);
// The owner of the address has just proven it (a magic link, a recovery link, a provider that
// vouches for it). A password set before anyone had proven the address goes, with every session
// made until now; from here on the account counts as proven. Answers whether a password went.
// Call it before confirmEmail.
Result<bool, PgError> acceptEmailProof(PgConnection& conn, const std::string& userId);
Result<void, PgError> setPasswordHash(PgConnection& conn,
                                      const std::string& userId,
                                      const std::string& hash);
// Merges the given keys into user_metadata (a null value removes its key). Answers false, changing
// nothing, when the merged metadata would be larger than maxBytes as JSON text.
Result<bool, PgError> mergeUserMetadata(PgConnection& conn,
                                        const std::string& userId,
                                        const nlohmann::json& changes,
                                        std::size_t maxBytes);
Result<void, PgError> markSentAt(PgConnection& conn, const std::string& userId, bool recovery);

// The user object clients receive: id, aud, role, email, confirmation times, app_metadata,
// user_metadata, identities, timestamps. nullopt when the user does not exist.
Result<std::optional<nlohmann::json>, PgError> loadUserJson(PgConnection& conn,
                                                            const std::string& userId);

}  // namespace veltumo::auth
