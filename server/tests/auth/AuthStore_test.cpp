/*
 * Runs the stores for users, sessions, refresh tokens, login flows and one-time tokens against a
 * PostgreSQL database, so their SQL is tested too. The suite creates one database, and each test
 * opens its own connection and adds a fresh confirmed user, which keeps rows left by earlier tests
 * out of its counts. Tests act through the store functions and use direct SQL to see what was
 * stored or to move an expiry into the past.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "auth/FlowStore.h"
#include "auth/SecureToken.h"
#include "auth/SessionStore.h"
#include "auth/UserStore.h"
#include "core/TestCluster.h"

namespace veltumo::auth {
namespace {

// The RFC 7636 example pair.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The base64url form of the SHA-256 digest of kVerifier, as the S256 method defines it. The two
// constants must change together.
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

class AuthStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { conninfo_ = testing::TestCluster::instance().createDatabase(); }

  void SetUp() override {
    auto conn = PgConnection::connect(conninfo_);
    ASSERT_TRUE(conn) << conn.error().message;
    conn_.emplace(std::move(conn).value());
    NewUser user;
    // The database is shared by the suite, so a random address keeps this user apart from those of
    // earlier tests.
    user.email = "user-" + randomUuid() + "@example.com";
    // No test here checks a password against the hash, only whether a hash is present, so it need
    // not be a real one.
    user.passwordHash = "$argon2id$placeholder";
    user.userMetadata = {{"display_name", "Ana"}, {"theme", "dark"}};
    user.confirmed = true;
    auto created = createUser(*conn_, user);
    ASSERT_TRUE(created) << created.error().message;
    userId_ = *created;
  }

  // Gives -1 when the query fails or its value is NULL. No count can be -1, so broken SQL cannot
  // pass where a test expects 0.
  long count(const std::string& sql, const PgParams& params) {
    auto r = conn_->exec(sql, params);
    return r ? std::stol(r->value(0, 0).value_or("-1")) : -1;
  }

  // Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one. After a failure the caller gets an empty grant.
  SessionGrant newSession() {
    auto grant = createSession(*conn_, userId_, "password");
    EXPECT_TRUE(grant);
    return grant ? *grant : SessionGrant{};
  }

  static inline std::string conninfo_;
  // Optional because the fixture is constructed before SetUp has a connection to put here.
  std::optional<PgConnection> conn_;
  std::string userId_;
};

TEST_F(AuthStoreTest, RefreshTokensRotateAndAnOldOneIsRefused) {
  const SessionGrant first = newSession();
  EXPECT_EQ(
      count("select count(*) from auth.refresh_tokens where token_hash = $1", {first.refreshToken}),
      0)
      << "the raw token is never stored";
  // Finding the digest shows that the 0 above comes from hashing and not from a missing row.
  EXPECT_EQ(count("select count(*) from auth.refresh_tokens where token_hash = $1",
                  {sha256Hex(first.refreshToken)}),
            1);

  // Rotation gives a new token within the same session: first leads to second, and second to third
  // further down, all under one session id.
  auto second = rotateRefreshToken(*conn_, first.refreshToken);
  ASSERT_TRUE(second) << second.error().msg;
  EXPECT_NE(second->refreshToken, first.refreshToken);
  EXPECT_EQ(second->sessionId, first.sessionId);
  EXPECT_EQ(second->userId, userId_);
  EXPECT_EQ(second->amr[0]["method"], "password");

  // A spent token is told apart from one that never existed, which gets refresh_token_not_found
  // below, so some record of it has to outlast the rotation.
  auto reused = rotateRefreshToken(*conn_, first.refreshToken);
  ASSERT_FALSE(reused);
  EXPECT_EQ(reused.error().status, 400);
  EXPECT_EQ(reused.error().code, "refresh_token_already_used");

  // Refusing the old token does not end the session by itself, so the newest token still rotates.
  // Ending it takes a separate call, endSessionOfRefreshToken.
  auto third = rotateRefreshToken(*conn_, second->refreshToken);
  ASSERT_TRUE(third) << third.error().msg;

  auto unknown = rotateRefreshToken(*conn_, randomToken());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, "refresh_token_not_found");

  // The third token was never used, so not_found afterwards shows that logout removed it along
  // with its session.
  ASSERT_TRUE(endSessions(*conn_, userId_, first.sessionId, LogoutScope::Global));
  auto afterLogout = rotateRefreshToken(*conn_, third->refreshToken);
  ASSERT_FALSE(afterLogout);
  EXPECT_EQ(afterLogout.error().code, "refresh_token_not_found");
}

TEST_F(AuthStoreTest, AReusedRefreshTokenEndsItsWholeSession) {
  const SessionGrant first = newSession();
  const SessionGrant other = newSession();
  auto rotated = rotateRefreshToken(*conn_, first.refreshToken);
  ASSERT_TRUE(rotated);
  // The token passed in is already spent, which is what a caller holds when it detects reuse. It
  // must still lead to its session, including the newer token made from it.
  ASSERT_TRUE(endSessionOfRefreshToken(*conn_, first.refreshToken));
  auto newest = rotateRefreshToken(*conn_, rotated->refreshToken);
  ASSERT_FALSE(newest);
  EXPECT_EQ(newest.error().code, "refresh_token_not_found") << "the whole family is gone";
  EXPECT_TRUE(rotateRefreshToken(*conn_, other.refreshToken)) << "other sessions stay";
}

TEST_F(AuthStoreTest, ProvingTheAddressDropsAPasswordNobodyProved) {
  struct Case {
    const char* name;
    bool confirmed;
    bool unproven;
    bool passwordGoes;
  };
  // The password stays only when the address is confirmed and not marked unproven. The first row
  // shows why confirmed alone is not enough: an auto-confirmed sign-up has the flag set although
  // nobody opened a mail.
  const Case cases[] = {
      {"auto-confirmed sign-up", true, true, true},
      {"unconfirmed sign-up", false, false, true},
      {"confirmed through a mail", true, false, false},
  };
  for (const auto& c : cases) {
    NewUser user;
    user.email = "proof-" + randomUuid() + "@example.com";
    user.passwordHash = "$argon2id$someone-elses";
    user.confirmed = c.confirmed;
    user.emailUnproven = c.unproven;
    auto id = createUser(*conn_, user);
    ASSERT_TRUE(id) << c.name;
    // Gives each user exactly one session, so the count after the proof is 0 when the password
    // goes and 1 when it stays.
    ASSERT_TRUE(createSession(*conn_, *id, "password")) << c.name;

    auto dropped = acceptEmailProof(*conn_, *id);
    ASSERT_TRUE(dropped) << c.name;
    EXPECT_EQ(*dropped, c.passwordGoes) << c.name;
    auto row = findUserById(*conn_, *id);
    // The first test is for the query having run, the second for a user having been found.
    ASSERT_TRUE(row && *row) << c.name;
    EXPECT_EQ((*row)->passwordHash.has_value(), !c.passwordGoes) << c.name;
    EXPECT_FALSE((*row)->emailUnproven) << c.name;
    EXPECT_EQ(count("select count(*) from auth.sessions where user_id = $1::uuid", {*id}),
              c.passwordGoes ? 0 : 1)
        << c.name << ": the sessions that password gave end with it";
    // The result says whether this call dropped a password, so a repeat gives false even where the
    // first call gave true.
    auto again = acceptEmailProof(*conn_, *id);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again) << c.name << ": proven once is proven";
  }
}

TEST_F(AuthStoreTest, LogoutScopesEndTheSessionsTheyName) {
  struct Case {
    LogoutScope scope;
    bool currentSurvives;
    bool othersSurvive;
  };
  const Case cases[] = {{LogoutScope::Global, false, false},
                        {LogoutScope::Local, false, true},
                        {LogoutScope::Others, true, false}};
  for (const Case& c : cases) {
    // The cases share one user, and a case can leave a session behind: Local keeps the other one.
    // Each case therefore starts from none.
    ASSERT_TRUE(conn_->exec("delete from auth.sessions where user_id = $1::uuid", {userId_}));
    const SessionGrant current = newSession();
    const SessionGrant other = newSession();
    ASSERT_TRUE(endSessions(*conn_, userId_, current.sessionId, c.scope));
    EXPECT_EQ(*sessionExists(*conn_, current.sessionId, userId_), c.currentSurvives)
        << static_cast<int>(c.scope);
    EXPECT_EQ(*sessionExists(*conn_, other.sessionId, userId_), c.othersSurvive)
        << static_cast<int>(c.scope);
  }
}

TEST_F(AuthStoreTest, AuthCodeNeedsItsVerifierAndWorksOnce) {
  NewFlow flow;
  flow.userId = userId_;
  flow.providerType = "magiclink";
  flow.authenticationMethod = "magiclink";
  flow.codeChallenge = kChallenge;
  flow.codeChallengeMethod = PkceMethod::S256;
  flow.redirectTo = "veltumo://auth/callback";
  auto flowId = createFlow(*conn_, flow);
  ASSERT_TRUE(flowId) << flowId.error().message;
  auto code = issueAuthCode(*conn_, *flowId, userId_);
  ASSERT_TRUE(code);
  // Looks for the raw code in the hash column, where a match would mean that it had been stored
  // unhashed.
  EXPECT_EQ(count("select count(*) from auth.flow_state where auth_code_hash = $1", {*code}), 0);

  // RFC 7636 asks for at least 43 characters, so this verifier has a valid length and is refused
  // only because it does not match the challenge.
  auto wrong = redeemAuthCode(*conn_, *code, std::string(43, 'a'));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().status, 403);
  EXPECT_EQ(wrong.error().code, "bad_code_verifier");

  auto redeemed = redeemAuthCode(*conn_, *code, kVerifier);
  ASSERT_TRUE(redeemed) << "a wrong verifier does not burn the owner's code";
  EXPECT_EQ(redeemed->userId, userId_);
  EXPECT_EQ(redeemed->authenticationMethod, "magiclink");

  // Code and verifier are both right here, so not_found means that the successful redemption used
  // up the code.
  auto again = redeemAuthCode(*conn_, *code, kVerifier);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, "flow_state_not_found");
}

TEST_F(AuthStoreTest, ExpiredAuthCodeIsRefused) {
  // The flow starts without a user, who is named only when the code is issued.
  NewFlow flow;
  flow.providerType = "google";
  flow.authenticationMethod = "oauth";
  // With the plain method the challenge is the verifier itself, so the same kVerifier redeems it
  // below.
  flow.codeChallenge = kVerifier;
  flow.codeChallengeMethod = PkceMethod::Plain;
  auto flowId = createFlow(*conn_, flow);
  ASSERT_TRUE(flowId);
  auto code = issueAuthCode(*conn_, *flowId, userId_);
  ASSERT_TRUE(code);
  // Moves the expiry into the past instead of waiting for it. Code and verifier stay correct, so
  // age alone causes the refusal, and the answer is the same as for a used code.
  ASSERT_TRUE(conn_->exec(
      "update auth.flow_state set expires_at = now() - interval '1 second' where id = $1::uuid",
      {*flowId}));
  auto redeemed = redeemAuthCode(*conn_, *code, kVerifier);
  ASSERT_FALSE(redeemed);
  EXPECT_EQ(redeemed.error().code, "flow_state_not_found");
}

TEST_F(AuthStoreTest, OAuthStateWorksOnceAndKeepsTheFlowForItsCode) {
  NewFlow flow;
  flow.providerType = "google";
  flow.authenticationMethod = "oauth";
  flow.redirectTo = "https://web.origin/";
  const std::string state = randomToken();
  // The flow stores only the digest, while takeFlowByOAuthState is given the raw state.
  flow.oauthStateHash = sha256Hex(state);
  ASSERT_TRUE(createFlow(*conn_, flow));

  auto taken = takeFlowByOAuthState(*conn_, state);
  ASSERT_TRUE(taken);
  ASSERT_TRUE(*taken);
  EXPECT_EQ((*taken)->redirectTo, "https://web.origin/");
  // No code challenge was set, so the flow does not count as PKCE.
  EXPECT_FALSE((*taken)->isPkce());
  // A state that was already taken is a successful call with an empty optional, not an error.
  auto again = takeFlowByOAuthState(*conn_, state);
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  // Taking the state spends only the state. The flow row must remain, because an auth code is
  // issued against its id.
  auto kept = findFlow(*conn_, (*taken)->id);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(*kept);
}

TEST_F(AuthStoreTest, EmailLinkTokensAreSingleUseTypedAndReplaceable) {
  auto first = createOneTimeToken(*conn_, userId_, "magiclink", std::nullopt, "", 3600);
  ASSERT_TRUE(first);
  // Same user and same type, so this token replaces the first. The recovery token below has
  // another type and leaves it alone.
  auto second = createOneTimeToken(*conn_, userId_, "magiclink", std::nullopt, "x", 3600);
  ASSERT_TRUE(second);
  auto recovery = createOneTimeToken(*conn_, userId_, "recovery", std::nullopt, "", 3600);
  ASSERT_TRUE(recovery);
  EXPECT_EQ(count("select count(*) from auth.one_time_tokens where token_hash in ($1, $2)",
                  {*second, *recovery}),
            0)
      << "only digests are stored";

  struct Step {
    const char* name;
    std::string token;
    const char* types;
    bool found;
  };
  // The steps share their tokens, so their order matters. The third step works only if the
  // mismatch before it did not consume the token, and the fourth fails because the third did. The
  // third also shows that types is a comma-separated list of which one has to match.
  const Step steps[] = {
      {"a newer link replaced the first one", *first, "magiclink", false},
      {"a magic link cannot act as a recovery link", *second, "recovery", false},
      {"the magic link works", *second, "magiclink,confirmation", true},
      {"and only once", *second, "magiclink", false},
      {"the recovery link is a link of its own", *recovery, "recovery", true},
  };
  for (const Step& step : steps) {
    auto consumed = consumeOneTimeToken(*conn_, step.token, step.types);
    ASSERT_TRUE(consumed) << step.name;
    EXPECT_EQ(consumed->has_value(), step.found) << step.name;
    if (*consumed) {
      EXPECT_EQ((*consumed)->userId, userId_);
    }
  }

  auto expiring = createOneTimeToken(*conn_, userId_, "confirmation", std::nullopt, "", 3600);
  ASSERT_TRUE(expiring);
  ASSERT_TRUE(
      conn_->exec("update auth.one_time_tokens set expires_at = now() - interval '1 second' "
                  "where user_id = $1::uuid",
                  {userId_}));
  // An expired token gives an empty optional, just like a used or replaced one.
  auto expired = consumeOneTimeToken(*conn_, *expiring, "confirmation");
  ASSERT_TRUE(expired);
  EXPECT_FALSE(*expired);
}

TEST_F(AuthStoreTest, UserObjectCarriesMetadataAndIdentities) {
  // A null removes its key: {Ana, dark} merged with {Bea, null} leaves only display_name "Bea".
  // The last argument is the size limit for the merged result.
  auto merged =
      mergeUserMetadata(*conn_, userId_, {{"display_name", "Bea"}, {"theme", nullptr}}, 1024);
  ASSERT_TRUE(merged && *merged);
  // The text alone is 1024 characters, so key and quotes take it over the limit. The refusal is a
  // false value rather than an error, and the metadata read below is still the earlier one.
  auto tooLarge = mergeUserMetadata(*conn_, userId_, {{"bio", std::string(1024, 'x')}}, 1024);
  ASSERT_TRUE(tooLarge);
  EXPECT_FALSE(*tooLarge) << "the merged metadata would pass the limit";
  auto user = loadUserJson(*conn_, userId_);
  ASSERT_TRUE(user);
  ASSERT_TRUE(*user);
  const nlohmann::json& u = **user;
  EXPECT_EQ(u["id"], userId_);
  EXPECT_EQ(u["aud"], "authenticated");
  EXPECT_EQ(u["user_metadata"], nlohmann::json({{"display_name", "Bea"}}));
  EXPECT_EQ(u["app_metadata"]["providers"], nlohmann::json({"email"}));
  ASSERT_EQ(u["identities"].size(), 1u);
  EXPECT_EQ(u["identities"][0]["provider"], "email");
  EXPECT_FALSE(u["email_confirmed_at"].is_null());

  ASSERT_TRUE(linkIdentity(*conn_, userId_, "google", "g-123", {{"email", u["email"]}}));
  // Linking the same identity again must succeed without adding a row, so the user ends up with
  // two identities, email and google, and not three.
  ASSERT_TRUE(linkIdentity(*conn_, userId_, "google", "g-123", {{"email", u["email"]}}));
  auto linked = loadUserJson(*conn_, userId_);
  ASSERT_TRUE(linked && *linked);
  EXPECT_EQ((**linked)["app_metadata"]["providers"], nlohmann::json({"email", "google"}));
  EXPECT_EQ((**linked)["identities"].size(), 2u);
  auto owner = findUserByIdentity(*conn_, "google", "g-123");
  ASSERT_TRUE(owner && *owner);
  EXPECT_EQ(**owner, userId_);
}

}  // namespace
}  // namespace veltumo::auth
