#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltumo::auth {

// argon2id hash in the self-describing "$argon2id$..." form (salt and limits included).
// Empty when the hash could not be computed (out of memory).
std::optional<std::string> hashPassword(std::string_view password);

// True when password matches a hash made by hashPassword. A malformed or empty hash never
// matches.
bool verifyPassword(std::string_view password, const std::string& hash);

// Spends about the time of a real check, so an unknown e-mail address answers as slowly as a
// wrong password.
void burnPasswordCheckTime(std::string_view password);

}  // namespace veltumo::auth
