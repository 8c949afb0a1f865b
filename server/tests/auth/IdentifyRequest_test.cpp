/*
 * Checks how identifyRequest turns the apikey and Authorization headers into a role, a user id and
 * claims, or into a 401. The fixture puts one secret into the server configuration and derives the
 * anonymous key from it, so tokens signed with that secret are accepted and tokens signed with
 * another are not. No test here sends a query to a database.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "auth/Auth.h"
#include "auth/Jwt.h"
#include "http/ServerContext.h"

namespace veltumo {
namespace {

constexpr const char* kSecret = "identify-request-test-secret-0123456789abcdef";

class IdentifyRequestTest : public ::testing::Test {
 protected:
  IdentifyRequestTest() : pool_("", 1), context_{Config{}, pool_} {
    // The configuration and the key must use the same secret, or requests carrying anonKey_ would
    // be refused.
    context_.config.jwtSecret = kSecret;
    anonKey_ = mintAnonKey(kSecret);
  }

  // Expiry counts from the real clock, as identifyRequest takes no time argument: 3600 gives an
  // hour, -1 a token that has already expired.
  static std::string userToken(std::int64_t expiresIn, const std::string& secret = kSecret) {
    const std::int64_t now = std::time(nullptr);
    return auth::signJwt({{"sub", "6b762850-0ca3-4eaf-8ced-f63a606ac9a2"},
                          {"role", "authenticated"},
                          {"aud", "authenticated"},
                          {"session_id", "02eab987-cb22-4ae2-928d-5b5253956444"},
                          {"iat", now},
                          {"exp", now + expiresIn}},
                         secret);
  }

  // An empty argument leaves its header out altogether, instead of sending it empty.
  HttpRequest request(const std::string& apiKey, const std::string& authorization) {
    HttpRequest req;
    if (!apiKey.empty()) {
      req.headers.emplace_back("apikey", apiKey);
    }
    if (!authorization.empty()) {
      req.headers.emplace_back("Authorization", authorization);
    }
    return req;
  }

  // Must stay above context_, which is initialised from it, as members are initialised in the
  // order of their declaration.
  PgPool pool_;
  ServerContext context_;
  std::string anonKey_;
};

TEST_F(IdentifyRequestTest, AnonymousKeyAndUserTokensGiveTheirRoles) {
  // A client without a user may send no Authorization header or repeat the anonymous key there;
  // both give the anon role.
  for (const std::string& authorization : {std::string(), "Bearer " + anonKey_}) {
    auto anon = identifyRequest(request(anonKey_, authorization), context_);
    ASSERT_TRUE(anon) << anon.error().message;
    EXPECT_EQ(anon->role, "anon");
    EXPECT_FALSE(anon->userId);
  }

  auto user = identifyRequest(request(anonKey_, "Bearer " + userToken(3600)), context_);
  ASSERT_TRUE(user) << user.error().message;
  EXPECT_EQ(user->role, "authenticated");
  EXPECT_EQ(user->userId, "6b762850-0ca3-4eaf-8ced-f63a606ac9a2");
  EXPECT_EQ(user->claims["session_id"], "02eab987-cb22-4ae2-928d-5b5253956444");
}

TEST_F(IdentifyRequestTest, MissingForgedOrExpiredCredentialsAre401) {
  const std::string good = userToken(3600);
  std::string tampered = good;
  // Changes one bit in the fifth character after the first dot. That is inside the payload, so the
  // signature no longer fits.
  tampered[tampered.find('.') + 5] ^= 1;
  // Signed with the right secret and valid for another minute, so only the missing role can be the
  // cause.
  const std::string noRole =
      auth::signJwt({{"sub", "x"}, {"exp", std::time(nullptr) + 60}}, kSecret);
  struct Case {
    const char* name;
    std::string apiKey;
    std::string authorization;
    const char* code;
  };
  // Expiry has a code of its own, PGRST303, and the other refusals share PGRST301. The third row
  // shows that a good signature is not enough for an apikey: a user token is refused there.
  const Case cases[] = {
      {"no apikey", "", "Bearer " + good, "PGRST301"},
      {"apikey signed with another secret", mintAnonKey("another secret"), "", "PGRST301"},
      {"a user token as apikey", good, "", "PGRST301"},
      {"expired user token", anonKey_, "Bearer " + userToken(-1), "PGRST303"},
      {"user token of another secret", anonKey_, "Bearer " + userToken(3600, "other"), "PGRST301"},
      {"tampered user token", anonKey_, "Bearer " + tampered, "PGRST301"},
      {"not a bearer token", anonKey_, "Basic dXNlcjpwYXNz", "PGRST301"},
      {"token without a role", anonKey_, "Bearer " + noRole, "PGRST301"},
  };
  for (const Case& c : cases) {
    auto identity = identifyRequest(request(c.apiKey, c.authorization), context_);
    ASSERT_FALSE(identity) << c.name;
    EXPECT_EQ(identity.error().status, 401) << c.name;
    EXPECT_EQ(identity.error().code, c.code) << c.name;
    EXPECT_FALSE(identity.error().message.empty()) << c.name;
  }
}

}  // namespace
}  // namespace veltumo
