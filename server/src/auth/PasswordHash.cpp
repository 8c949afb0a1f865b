/*
 * Hashes and checks passwords with libsodium, and keeps one dummy hash per process for checks that
 * have no real hash to compare with.
 */
#include "auth/PasswordHash.h"

#include <sodium.h>

namespace veltumo::auth {

std::optional<std::string> hashPassword(std::string_view password) {
  if (sodium_init() < 0) {
    return std::nullopt;
  }
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool verifyPassword(std::string_view password, const std::string& hash) {
  // crypto_pwhash_STRBYTES counts the terminating null, so a text of that length or more cannot be
  // a libsodium hash.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) {
    return false;
  }
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void burnPasswordCheckTime(std::string_view password) {
  // Computed once, on the first call, which costs a hash on top of the check.
  static const std::string dummy = hashPassword("not a password of anybody").value_or("");
  (void)verifyPassword(password, dummy);
}

}  // namespace veltumo::auth
