#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltumo::auth {

// A fresh random token of `bytes` random bytes, base64url encoded (32 bytes give 43 characters).
std::string randomToken(std::size_t bytes = 32);

// A random version-4 UUID in its canonical text form.
std::string randomUuid();

// Lower-case hex SHA-256: what the database keeps instead of refresh tokens, one-time tokens and
// authorization codes.
std::string sha256Hex(std::string_view text);

// Raw 32-byte SHA-256 digest.
std::string sha256(std::string_view text);

// Equality whose time does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace veltumo::auth
