/*
 * Signs and verifies compact HS256 JWTs and cuts the token out of an Authorization header. Both
 * directions compute the HMAC over the encoded "header.payload" text, not over the JSON, so a
 * received token is checked byte for byte as it came. Verification goes from structure to
 * algorithm to signature, and the payload is decoded only once the signature matches. The current
 * time is passed in by the caller.
 */
#include "auth/Jwt.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "auth/Base64Url.h"

namespace veltumo::auth {
namespace {

using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

// Uses the init, update and final calls because libsodium's one-shot function takes a key of
// exactly 32 bytes, while a secret may have another length. The state is derived from the key,
// hence the wipe.
Mac hmacSha256(std::string_view message, std::string_view key) {
  Mac mac{};
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size());
  crypto_auth_hmacsha256_final(&state, mac.data());
  sodium_memzero(&state, sizeof state);
  return mac;
}

std::optional<nlohmann::json> decodeObject(std::string_view segment) {
  auto bytes = base64UrlDecode(segment);
  if (!bytes) {
    return std::nullopt;
  }
  // With exceptions off, a parse failure yields a discarded value, for which is_object() is false,
  // so one check covers both bad JSON and JSON of another type.
  auto parsed = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) {
    return std::nullopt;
  }
  return parsed;
}

}  // namespace

std::string signJwt(const nlohmann::json& payload, std::string_view secret) {
  // Written out by hand so the header bytes (and so the anonymous key) never change.
  const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  std::string signingInput = header + "." + base64UrlEncode(payload.dump());
  const Mac mac = hmacSha256(signingInput, secret);
  return signingInput + "." +
         base64UrlEncode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

Result<nlohmann::json, JwtError> verifyJwt(std::string_view token,
                                           std::string_view secret,
                                           std::int64_t nowSeconds,
                                           std::string_view audience) {
  const auto firstDot = token.find('.');
  // Exactly two dots pass: "a.b.c" gives positions 1 and 3, "a.b" leaves secondDot at npos, and
  // "a.b.c.d" fails on the search for a third.
  const auto secondDot =
      firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
  if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != token.npos) {
    return fail(JwtError::Malformed);
  }
  const auto header = decodeObject(token.substr(0, firstDot));
  if (!header) {
    return fail(JwtError::Malformed);
  }
  const auto alg = header->find("alg");
  if (alg == header->end() || !alg->is_string() || alg->get<std::string>() != "HS256") {
    return fail(JwtError::UnsupportedAlgorithm);
  }
  const auto signature = base64UrlDecode(token.substr(secondDot + 1));
  if (!signature) {
    return fail(JwtError::Malformed);
  }
  const Mac expected = hmacSha256(token.substr(0, secondDot), secret);
  // sodium_memcmp reads the same number of bytes from both sides, so the sizes must be compared
  // first.
  if (signature->size() != expected.size() ||
      sodium_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
    return fail(JwtError::BadSignature);
  }
  auto payload = decodeObject(token.substr(firstDot + 1, secondDot - firstDot - 1));
  if (!payload) {
    return fail(JwtError::Malformed);
  }
  const auto exp = payload->find("exp");
  // The limits differ at the edge: with now at 1000, an exp of 1000 is already expired, while an
  // nbf of 1000 is already valid.
  if (exp == payload->end() || !exp->is_number() || exp->get<double>() <= double(nowSeconds)) {
    return fail(JwtError::Expired);
  }
  if (const auto nbf = payload->find("nbf"); nbf != payload->end()) {
    if (!nbf->is_number()) {
      return fail(JwtError::Malformed);
    }
    if (nbf->get<double>() > double(nowSeconds)) {
      return fail(JwtError::NotYetValid);
    }
  }
  if (const auto aud = payload->find("aud"); aud != payload->end()) {
    const auto names = [&](const nlohmann::json& value) {
      return value.is_string() && value.get_ref<const std::string&>() == audience;
    };
    const bool listed = aud->is_array() ? std::any_of(aud->begin(), aud->end(), names) : names(*aud);
    if (!listed) {
      return fail(JwtError::WrongAudience);
    }
  }
  return std::move(*payload);
}

std::optional<std::string_view> bearerTokenOf(std::string_view header) {
  constexpr std::string_view kScheme = "bearer ";
  // The scheme alone is refused, so a returned view holds at least one character.
  if (header.size() <= kScheme.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) {
      return std::nullopt;
    }
  }
  return header.substr(kScheme.size());
}

}  // namespace veltumo::auth
