#include <sodium.h>

#include <array>
#include <string>

#include "auth/Auth.h"
#include "auth/Jwt.h"

namespace veltumo {

std::string mintAnonKey(const std::string& jwtSecret) {
  // A project reference derived from the secret, and fixed issue and expiry instants, make the
  // key a pure function of the secret. The shape (95-byte payload, 208-character key) is the
  // one clients of the hosted service expect of an anonymous key.
  static constexpr std::string_view kRefLabel = "veltumo anonymous key reference";
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(jwtSecret.data()),
                              jwtSecret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(kRefLabel.data()),
                                kRefLabel.size());
  crypto_auth_hmacsha256_final(&state, mac.data());
  std::string ref;
  for (std::size_t i = 0; i < 21; ++i) {
    ref.push_back(static_cast<char>('a' + mac[i] % 26));
  }
  const nlohmann::json payload = {
      {"iss", "veltumo"}, {"ref", ref}, {"role", "anon"}, {"iat", 1700000000}, {"exp", 4102444800}};
  return auth::signJwt(payload, jwtSecret);
}

}  // namespace veltumo
