/*
 * Parses PKCE methods, checks the form of challenges and verifiers, and compares a verifier with
 * the stored challenge by turning it into the challenge it should have produced.
 */
#include "auth/Pkce.h"

#include <algorithm>
#include <cctype>

#include "auth/Base64Url.h"
#include "auth/SecureToken.h"

namespace veltumo::auth {

std::optional<PkceMethod> parsePkceMethod(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "s256") {
    return PkceMethod::S256;
  }
  if (lower == "plain") {
    return PkceMethod::Plain;
  }
  return std::nullopt;
}

std::string pkceMethodName(PkceMethod method) {
  return method == PkceMethod::S256 ? "s256" : "plain";
}

bool isValidPkceString(std::string_view text) {
  if (text.size() < 43 || text.size() > 128) {
    return false;
  }
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
  });
}

bool verifyPkce(std::string_view challenge, PkceMethod method, std::string_view verifier) {
  // An empty challenge is refused outright, so a flow stored without one cannot pass this check.
  if (!isValidPkceString(verifier) || challenge.empty()) {
    return false;
  }
  // A SHA-256 digest is 32 bytes, which makes 43 base64url characters, the shortest length
  // isValidPkceString accepts.
  const std::string expected =
      method == PkceMethod::S256 ? base64UrlEncode(sha256(verifier)) : std::string(verifier);
  return constantTimeEquals(expected, challenge);
}

}  // namespace veltumo::auth
