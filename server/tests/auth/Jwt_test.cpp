/*
 * Checks signing and verifying of tokens, the minted anonymous key and the reading of the
 * Authorization header. The current time is handed to verifyJwt as a fixed number, so expiry is
 * tested to the exact second. Refused tokens come from a table; some are a good token with a
 * segment swapped, others are properly signed with unusual claims, and each row names the error it
 * must give.
 */
#include <gtest/gtest.h>

#include <string>

#include "auth/Auth.h"
#include "auth/Base64Url.h"
#include "auth/Jwt.h"

namespace veltumo::auth {
namespace {

constexpr const char* kSecret = "a-test-secret-that-is-long-enough-for-hs256-0123456789";
// Stands for the present in the verifyJwt calls, so results do not depend on when the tests run.
// The minted anonymous key must be valid at this time too.
constexpr std::int64_t kNow = 1'800'000'000;

// Replaces one segment (0 header, 1 payload, 2 signature) and keeps the rest, without signing
// again: "a.b.c" with index 1 and "x" gives "a.x.c". An empty replacement for index 2 gives
// "a.b.", which still has three segments and so reaches the signature check.
std::string withSegment(const std::string& token, int index, const std::string& replacement) {
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  const std::string parts[3] = {token.substr(0, first), token.substr(first + 1, second - first - 1),
                                token.substr(second + 1)};
  std::string out;
  for (int i = 0; i < 3; ++i) {
    out += (i == index ? replacement : parts[i]) + (i < 2 ? "." : "");
  }
  return out;
}

TEST(JwtTest, SignedTokenVerifiesAndGivesBackItsClaims) {
  const nlohmann::json claims = {{"sub", "u1"}, {"role", "authenticated"}, {"exp", kNow + 60}};
  const std::string token = signJwt(claims, kSecret);
  auto verified = verifyJwt(token, kSecret, kNow);
  ASSERT_TRUE(verified);
  EXPECT_EQ(*verified, claims);
  // Fixes the header to the byte. Its 27 bytes encode to 36 characters, the header length that the
  // anonymous key test expects.
  EXPECT_EQ(*base64UrlDecode(token.substr(0, token.find('.'))), R"({"alg":"HS256","typ":"JWT"})");
}

TEST(JwtTest, ForgedTamperedOrExpiredTokensAreRefused) {
  const nlohmann::json claims = {{"sub", "u1"}, {"role", "authenticated"}, {"exp", kNow + 60}};
  const std::string good = signJwt(claims, kSecret);
  nlohmann::json escalated = claims;
  escalated["role"] = "service_role";
  const std::string escalatedPayload = base64UrlEncode(escalated.dump());
  const std::string goodSignature = good.substr(good.rfind('.') + 1);
  std::string flippedSignature = goodSignature;
  // The first character is changed because all its six bits belong to the signature. The last of
  // the 43 holds two spare bits, so a change there might decode to the same bytes.
  flippedSignature[0] = flippedSignature[0] == 'A' ? 'B' : 'A';

  struct Case {
    const char* name;
    std::string token;
    std::string secret;
    JwtError expected;
  };
  // The rows also fix which error wins. "alg none" has no signature either, yet gives
  // UnsupportedAlgorithm, so the header is judged first. A token is expired from the second named
  // in exp, and an exp that is absent or not a number counts as expired too, while an nbf of the
  // wrong type is malformed. An audience of the wrong type counts as a wrong one.
  const Case cases[] = {
      {"payload changed under the old signature", withSegment(good, 1, escalatedPayload), kSecret,
       JwtError::BadSignature},
      {"signature altered", withSegment(good, 2, flippedSignature), kSecret,
       JwtError::BadSignature},
      {"signature dropped", withSegment(good, 2, ""), kSecret, JwtError::BadSignature},
      {"signed with another secret", signJwt(claims, "another secret"), kSecret,
       JwtError::BadSignature},
      {"alg none without signature",
       withSegment(withSegment(good, 0, base64UrlEncode(R"({"alg":"none","typ":"JWT"})")), 2, ""),
       kSecret, JwtError::UnsupportedAlgorithm},
      {"alg HS512 header", withSegment(good, 0, base64UrlEncode(R"({"alg":"HS512"})")), kSecret,
       JwtError::UnsupportedAlgorithm},
      {"alg RS256 header", withSegment(good, 0, base64UrlEncode(R"({"alg":"RS256"})")), kSecret,
       JwtError::UnsupportedAlgorithm},
      {"expired a second ago", signJwt({{"sub", "u1"}, {"exp", kNow - 1}}, kSecret), kSecret,
       JwtError::Expired},
      {"expiring this very second", signJwt({{"sub", "u1"}, {"exp", kNow}}, kSecret), kSecret,
       JwtError::Expired},
      {"no exp at all", signJwt({{"sub", "u1"}}, kSecret), kSecret, JwtError::Expired},
      {"exp as text", signJwt({{"sub", "u1"}, {"exp", "9999999999"}}, kSecret), kSecret,
       JwtError::Expired},
      {"two segments", good.substr(0, good.rfind('.')), kSecret, JwtError::Malformed},
      {"four segments", good + ".x", kSecret, JwtError::Malformed},
      {"padding in a segment", withSegment(good, 2, goodSignature + "="), kSecret,
       JwtError::Malformed},
      {"header not JSON", withSegment(good, 0, base64UrlEncode("not json")), kSecret,
       JwtError::Malformed},
      {"empty", "", kSecret, JwtError::Malformed},
      {"not valid before a minute from now",
       signJwt({{"sub", "u1"}, {"exp", kNow + 60}, {"nbf", kNow + 60}}, kSecret), kSecret,
       JwtError::NotYetValid},
      {"nbf as text", signJwt({{"sub", "u1"}, {"exp", kNow + 60}, {"nbf", "0"}}, kSecret), kSecret,
       JwtError::Malformed},
      {"meant for another audience",
       signJwt({{"sub", "u1"}, {"exp", kNow + 60}, {"aud", "other-service"}}, kSecret), kSecret,
       JwtError::WrongAudience},
      {"an audience list without ours",
       signJwt({{"sub", "u1"}, {"exp", kNow + 60}, {"aud", {"a", "b"}}}, kSecret), kSecret,
       JwtError::WrongAudience},
      {"an audience that is not text",
       signJwt({{"sub", "u1"}, {"exp", kNow + 60}, {"aud", 7}}, kSecret), kSecret,
       JwtError::WrongAudience},
  };
  for (const Case& c : cases) {
    auto verified = verifyJwt(c.token, c.secret, kNow);
    ASSERT_FALSE(verified) << c.name;
    EXPECT_EQ(verified.error(), c.expected) << c.name;
  }
}

TEST(JwtTest, NbfAndAudienceAreCheckedOnlyWhenPresent) {
  // An nbf equal to the present is already valid, unlike an exp equal to it. In an audience list
  // one matching entry is enough, wherever it stands.
  const nlohmann::json cases[] = {
      {{"exp", kNow + 60}},
      {{"exp", kNow + 60}, {"nbf", kNow}},
      {{"exp", kNow + 60}, {"aud", "authenticated"}},
      {{"exp", kNow + 60}, {"aud", {"other-service", "authenticated"}}},
  };
  for (const auto& claims : cases) {
    EXPECT_TRUE(verifyJwt(signJwt(claims, kSecret), kSecret, kNow)) << claims.dump();
  }
}

TEST(JwtTest, AnonymousKeyIsAStableAnonJwtOfTheClientKeyShape) {
  const std::string key = mintAnonKey(kSecret);
  // Equal keys mean that nothing in the key may come from the clock or from random data.
  EXPECT_EQ(key, mintAnonKey(kSecret)) << "the same secret must give the same key on every start";
  EXPECT_NE(key, mintAnonKey(std::string(kSecret) + "x"));

  // 208 is 36 + 127 + 43 plus two dots. The last part is the 32-byte HMAC-SHA256 in unpadded
  // base64url, and 127 characters hold 95 bytes of claims, so a claim that changes its length
  // fails here.
  EXPECT_EQ(key.size(), 208u);
  const auto first = key.find('.');
  const auto second = key.find('.', first + 1);
  EXPECT_EQ(first, 36u);
  EXPECT_EQ(second - first - 1, 127u);
  EXPECT_EQ(key.size() - second - 1, 43u);

  auto claims = verifyJwt(key, kSecret, kNow);
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["role"], "anon");
  // The key stands for no user, so it must not name one.
  EXPECT_FALSE(claims->contains("sub"));
  EXPECT_FALSE(verifyJwt(key, "another secret", kNow));
}

TEST(JwtTest, BearerTokenIsTakenOnlyFromTheBearerScheme) {
  struct Case {
    const char* header;
    std::optional<std::string> token;
  };
  // The scheme matches in any letter case but needs the space after it, and an empty token counts
  // as none.
  const Case cases[] = {
      {"Bearer abc.def.ghi", "abc.def.ghi"},
      {"bearer abc", "abc"},
      {"BEARER abc", "abc"},
      {"Bearer ", std::nullopt},
      {"Basic dXNlcjpwYXNz", std::nullopt},
      {"Bearerabc", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto token = bearerTokenOf(c.header);
    // Copies a found token into a string so that both sides have the same optional type and an
    // absent token compares equal to nullopt.
    EXPECT_EQ(token ? std::optional<std::string>(std::string(*token)) : std::nullopt, c.token)
        << c.header;
  }
}

}  // namespace
}  // namespace veltumo::auth
