/*
 * Checks the PKCE step in which a client proves that it started a sign-in by showing the verifier
 * behind an earlier challenge. For S256 the challenge is the unpadded base64url form of the
 * verifier's SHA-256 hash; for plain it is the verifier itself. The tables cover both methods, the
 * form a verifier must have, and the reading of method names.
 */
#include <gtest/gtest.h>

#include "auth/Pkce.h"

namespace veltumo::auth {
namespace {

// The example pair of RFC 7636, appendix B.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// A SHA-256 hash has 32 bytes, which makes 43 base64url characters without padding. The challenge
// therefore has the form of a valid verifier, and the case that sends it as one fails on the hash,
// not on its length.
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// The shape supabase-js sends: 112 hex characters.
constexpr const char* kHexVerifier =
    "79b4a97aa3645a9e004046b34b7bdc3903abc290db5e1c6221cfb782caa5274bb842fd75a468c68e6306830484"
    "c1605eb22bcb02aa6c4b31";

TEST(PkceTest, VerifierIsCheckedAgainstTheChallengeByMethod) {
  struct Case {
    const char* name;
    const char* challenge;
    PkceMethod method;
    std::string verifier;
    bool accepted;
  };
  // Equal texts are not enough: abc against abc and empty against empty are refused under plain,
  // because the verifier's form counts as well. The changed verifier ends in l instead of k, a
  // difference that base64url decoding would drop, so it is refused only if the verifier is hashed
  // as text.
  const Case cases[] = {
      {"s256 with the right verifier", kChallenge, PkceMethod::S256, kVerifier, true},
      {"s256 with another verifier", kChallenge, PkceMethod::S256, kHexVerifier, false},
      {"s256 with the challenge itself as verifier", kChallenge, PkceMethod::S256, kChallenge,
       false},
      {"s256 with a one-character change", kChallenge, PkceMethod::S256,
       "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXl", false},
      {"plain with the same text", kHexVerifier, PkceMethod::Plain, kHexVerifier, true},
      {"plain with another text", kHexVerifier, PkceMethod::Plain, kVerifier, false},
      {"plain with the hashed form", kChallenge, PkceMethod::Plain, kVerifier, false},
      {"verifier too short", "abc", PkceMethod::Plain, "abc", false},
      {"verifier with characters outside the alphabet", "a b", PkceMethod::Plain,
       std::string(43, 'a') + " ", false},
      {"verifier too long", "x", PkceMethod::Plain, std::string(129, 'a'), false},
      {"empty challenge", "", PkceMethod::Plain, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verifyPkce(c.challenge, c.method, c.verifier), c.accepted) << c.name;
  }
}

TEST(PkceTest, MethodNamesAreReadAsClientsSendThem) {
  EXPECT_EQ(parsePkceMethod("s256"), PkceMethod::S256);
  EXPECT_EQ(parsePkceMethod("S256"), PkceMethod::S256);
  EXPECT_EQ(parsePkceMethod("plain"), PkceMethod::Plain);
  EXPECT_EQ(parsePkceMethod("sha1"), std::nullopt);
  EXPECT_EQ(parsePkceMethod(""), std::nullopt);
  EXPECT_TRUE(isValidPkceString(kHexVerifier));
  // The shortest accepted length is 43, so 42 characters fall one short.
  EXPECT_FALSE(isValidPkceString(std::string(42, 'a')));
}

}  // namespace
}  // namespace veltumo::auth
