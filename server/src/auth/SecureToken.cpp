/*
 * Supplies random tokens, UUIDs, SHA-256 digests and a constant-time comparison on top of
 * libsodium. The raw digest function serves both the hex form and the comparison.
 */
#include "auth/SecureToken.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <vector>

#include "auth/Base64Url.h"

namespace veltumo::auth {

std::string randomToken(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  std::string token =
      base64UrlEncode(std::string_view(reinterpret_cast<const char*>(buffer.data()), bytes));
  // sodium_memzero is not optimised away as a plain memset before destruction could be; the
  // encoded copy is the caller's to protect.
  sodium_memzero(buffer.data(), buffer.size());
  return token;
}

std::string randomUuid() {
  std::array<unsigned char, 16> b{};
  randombytes_buf(b.data(), b.size());
  // Sets the version and variant bits and leaves the other 122 random: 0xab becomes 0x4b here, and
  // 0xff becomes 0xbf in byte 8.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 36 characters and the terminating null.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text;
}

std::string sha256(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string sha256Hex(std::string_view text) {
  const std::string digest = sha256(text);
  // sodium_bin2hex writes a terminating null, so the buffer holds 65 bytes for a 32-byte digest;
  // pop_back then drops that null.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(digest.data()),
                 digest.size());
  hex.pop_back();
  return hex;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // Compare digests so the length of the secret side does not leak through an early return.
  const std::string da = sha256(a);
  const std::string db = sha256(b);
  // Both digests have the same length, which sodium_memcmp needs.
  return sodium_memcmp(da.data(), db.data(), da.size()) == 0 && a.size() == b.size();
}

}  // namespace veltumo::auth
