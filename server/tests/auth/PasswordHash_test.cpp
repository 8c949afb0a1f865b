/*
 * Hashes passwords to Argon2id text and verifies candidates against it, including stored values
 * that are no hash at all.
 */
#include <gtest/gtest.h>

#include "auth/PasswordHash.h"

namespace veltumo::auth {
namespace {

TEST(PasswordHashTest, HashVerifiesOnlyTheSamePassword) {
  const auto hash = hashPassword("hunter22!");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(hash->starts_with("$argon2id$"));
  EXPECT_EQ(hash->find("hunter22!"), std::string::npos);
  EXPECT_TRUE(verifyPassword("hunter22!", *hash));
  EXPECT_FALSE(verifyPassword("hunter22", *hash));
  EXPECT_FALSE(verifyPassword("Hunter22!", *hash));
  EXPECT_FALSE(verifyPassword("", *hash));

  // With a new salt the two texts differ, so hashes cannot be compared with each other; a check
  // has to go through verifyPassword.
  const auto again = hashPassword("hunter22!");
  ASSERT_TRUE(again);
  EXPECT_NE(*hash, *again) << "each hash has its own salt";
  EXPECT_TRUE(verifyPassword("hunter22!", *again));
}

TEST(PasswordHashTest, MissingOrMalformedHashesNeverMatch) {
  // Two empty strings are equal, yet an empty stored hash must not accept an empty password.
  EXPECT_FALSE(verifyPassword("", ""));
  EXPECT_FALSE(verifyPassword("hunter22!", ""));
  // A stored value equal to the password must fail too: there is no fallback to comparing plain
  // text.
  EXPECT_FALSE(verifyPassword("hunter22!", "hunter22!"));
  EXPECT_FALSE(verifyPassword("hunter22!", "$argon2id$v=19$m=65536,t=2,p=1$garbage"));
  EXPECT_FALSE(verifyPassword("x", std::string(200, '$')));
}

}  // namespace
}  // namespace veltumo::auth
