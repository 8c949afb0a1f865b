#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltumo::auth {

enum class PkceMethod { S256, Plain };

// "s256" or "plain", case-insensitive as clients send either.
std::optional<PkceMethod> parsePkceMethod(std::string_view text);
std::string pkceMethodName(PkceMethod method);

// A code challenge or verifier: 43 to 128 characters of [A-Za-z0-9-._~].
bool isValidPkceString(std::string_view text);

// s256: base64url(SHA-256(verifier)) equals the challenge; plain: verifier equals the challenge.
bool verifyPkce(std::string_view challenge, PkceMethod method, std::string_view verifier);

}  // namespace veltumo::auth
