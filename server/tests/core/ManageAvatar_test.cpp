/*
 * Tests avatar handling at two levels: checkAvatarImage() alone on hand-built bytes, then the
 * manage-avatar endpoint on a running server with a database. The fixture prepares the database, a
 * direct connection and the server before each test. Tests act over HTTP with tokens signed by the
 * fixture, then compare the answers with the served image and with rows read through the direct
 * connection. The images come from webp(), which builds a container header followed by filler.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "auth/Auth.h"
#include "auth/Jwt.h"
#include "core/InProcessServer.h"
#include "core/TestCluster.h"
#include "functions/AvatarImageCheck.h"
#include "functions/ManageAvatar.h"
#include "storage/StorageRoutes.h"

namespace veltumo {
namespace {

// A WebP container of exactly `size` bytes whose first chunk is `chunk`.
std::string webp(std::size_t size, const std::string& chunk = "VP8 ") {
  // The header takes 16 bytes: "RIFF", a four-byte length, "WEBP" and the chunk tag. `size` must
  // be at least that, or resize() cuts the header, and below 8 the subtraction wraps around.
  std::string bytes = "RIFF";
  // The RIFF length leaves out the tag and the length field itself, and is stored lowest byte
  // first. For 400 bytes it is 392, or 0x188, written as 88 01 00 00.
  const auto riff = static_cast<std::uint32_t>(size - 8);
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<char>((riff >> shift) & 0xff));
  }
  bytes += "WEBP" + chunk;
  // The filler also stands where the chunk's own length belongs, so the accepted cases hold only
  // while the check doesn't compare that length with the data.
  bytes.resize(size, '\x11');
  return bytes;
}

TEST(AvatarImageCheckTest, AcceptsOnlyWholeWebpFilesUpTo150KiB) {
  struct Case {
    std::string name;
    std::string body;
    std::optional<std::string> code;  // nothing: accepted
  };
  std::string wrongLength = webp(400);
  // The length bytes become 00 10 00 00, which is 4096, so the header promises 4104 bytes in all
  // while only 400 are there.
  wrongLength[4] = '\x00';
  wrongLength[5] = '\x10';  // claims more than was sent: a truncated upload
  std::string png = "\x89PNG\r\n\x1a\n" + std::string(100, '\0');
  std::string wave = webp(400);
  // Only the form type at offset 8 changes. The RIFF tag and length stay correct, so the rejection
  // must come from the type.
  wave.replace(8, 4, "WAVE");
  // The limit is 150 * 1024 = 153600 bytes and is inclusive, so the two sizes around it must get
  // different results. The "header only" case keeps 12 bytes and so has no chunk tag.
  const Case cases[] = {
      {"lossy", webp(400, "VP8 "), std::nullopt},
      {"lossless", webp(400, "VP8L"), std::nullopt},
      {"extended", webp(400, "VP8X"), std::nullopt},
      {"exactly 150 KiB", webp(153600), std::nullopt},
      {"one byte over", webp(153601), "AVATAR_TOO_LARGE"},
      {"empty", "", "AVATAR_EMPTY"},
      {"png", png, "AVATAR_INVALID_FORMAT"},
      {"riff but wave", wave, "AVATAR_INVALID_FORMAT"},
      {"unknown chunk", webp(400, "ABCD"), "AVATAR_INVALID_FORMAT"},
      {"header only", webp(400).substr(0, 12), "AVATAR_INVALID_FORMAT"},
      {"truncated", wrongLength, "AVATAR_INVALID_FORMAT"},
  };
  for (const auto& c : cases) {
    auto rejected = checkAvatarImage(c.body);
    if (!c.code) {
      // The message is built only when the expectation fails, and `rejected` holds a value then.
      EXPECT_FALSE(rejected) << c.name << ": " << rejected->code;
    } else {
      ASSERT_TRUE(rejected) << c.name;
      EXPECT_EQ(rejected->code, *c.code) << c.name;
      // Only the client error range is checked here; the endpoint test below pins 413 and 415.
      EXPECT_GE(rejected->status, 400) << c.name;
      EXPECT_LT(rejected->status, 500) << c.name;
    }
  }
}

class ManageAvatarTest : public ::testing::Test {
 protected:
  // Shared by the server's configuration, the anonymous key and the tokens from userHeaders(), so
  // that the server can verify what the tests sign.
  static constexpr const char* kSecret = "avatar-test-secret-0123456789abcdef0123456789";

  void SetUp() override {
    // Runs for each test, which is what lets the tests count the rows of a whole table.
    conninfo_ = testing::TestCluster::instance().createDatabase();
    auto conn = PgConnection::connect(conninfo_);
    // A failed ASSERT in SetUp() makes GoogleTest skip the test body, so the tests can rely on
    // admin_ and server_ being set.
    ASSERT_TRUE(conn) << conn.error().message;
    admin_.emplace(std::move(conn).value());
    Config config;
    config.jwtSecret = kSecret;
    config.anonKey = mintAnonKey(kSecret);
    server_ = std::make_unique<testing::InProcessServer>(config, conninfo_,
                                                         [](HttpRouter& s, ServerContext& c) {
                                                           // Uploads go through the function routes and the
                                                           // image is read back through the storage routes, so
                                                           // both are needed.
                                                           registerFunctionRoutes(s, c);
                                                           registerStorageRoutes(s, c);
                                                         });
  }

  // A user in auth.users, with a profile row unless told otherwise; answers the user's id.
  std::string createUser(const std::string& email, bool withProfile = true) {
    auto user =
        admin_->exec("insert into auth.users (email) values ($1) returning id::text", {email});
    EXPECT_TRUE(user) << user.error().message;
    const std::string id = user->value(0, 0).value_or("");
    if (withProfile) {
      auto profile =
          admin_->exec("insert into public.profiles (id, display_name) values ($1, 'U')", {id});
      EXPECT_TRUE(profile) << profile.error().message;
    }
    return id;
  }

  // Builds a signed-in user's headers: the anonymous key as apikey and a token valid for 600
  // seconds as bearer. Only `sub` tells one user from another; the session id is the same for all.
  testing::Headers userHeaders(const std::string& userId) {
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const std::string token =
        auth::signJwt({{"sub", userId},
                       {"role", "authenticated"},
                       {"aud", "authenticated"},
                       {"iat", now},
                       {"exp", now + 600},
                       {"session_id", "00000000-0000-4000-8000-000000000001"}},
                      kSecret);
    return {{"apikey", server_->context().config.anonKey}, {"Authorization", "Bearer " + token}};
  }

  std::string storedObjects() {
    auto rows = admin_->exec("select count(*)::text from storage.objects");
    // A failed query gives "error", which can't pass for the expected "0".
    return rows ? rows->value(0, 0).value_or("") : "error";
  }

  std::string conninfo_;
  // Separate from the server's pool, so it sees only what the server has committed.
  std::optional<PgConnection> admin_;
  std::unique_ptr<testing::InProcessServer> server_;
};

TEST_F(ManageAvatarTest, UploadReplaceAndRemoveChangeImageAndProfileTogether) {
  const std::string userId = createUser("ana@example.com");
  auto client = server_->client();
  const std::string first = webp(2000);
  // Differs from the first image in both size and chunk tag, so a stale image can't pass the
  // comparison below.
  const std::string second = webp(3000, "VP8L");

  // Sent as application/octet-stream on purpose: the image must still be served as image/webp
  // further down.
  auto uploaded = client.Post("/functions/v1/manage-avatar", userHeaders(userId), first,
                              "application/octet-stream");
  ASSERT_TRUE(uploaded);
  ASSERT_EQ(uploaded->status, 200) << uploaded->body;
  auto profile = nlohmann::json::parse(uploaded->body).at("profile");
  EXPECT_EQ(profile.at("has_avatar"), true);
  EXPECT_EQ(profile.at("avatar_version"), 1);
  EXPECT_EQ(profile.at("id"), userId);

  // The object is named after the user's id and fetched without any credentials.
  const std::string path = "/storage/v1/object/public/avatars/" + userId + ".webp";
  auto image = client.Get(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->status, 200);
  EXPECT_EQ(image->body, first);
  EXPECT_EQ(image->get_header_value("Content-Type"), "image/webp");
  EXPECT_FALSE(image->get_header_value("Cache-Control").empty());
  const std::string etag = image->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());
  auto unchanged = client.Get(path, {{"If-None-Match", etag}});
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->status, 304);

  auto replaced =
      client.Post("/functions/v1/manage-avatar", userHeaders(userId), second, "image/webp");
  ASSERT_TRUE(replaced);
  ASSERT_EQ(replaced->status, 200) << replaced->body;
  EXPECT_EQ(nlohmann::json::parse(replaced->body)["profile"]["avatar_version"], 2);
  // Sends the old ETag again. A 200 with the new bytes shows that the ETag changed with the image;
  // otherwise the answer would be 304.
  auto newImage = client.Get(path, {{"If-None-Match", etag}});
  ASSERT_TRUE(newImage);
  EXPECT_EQ(newImage->status, 200);
  EXPECT_EQ(newImage->body, second);

  auto removed = client.Delete("/functions/v1/manage-avatar", userHeaders(userId));
  ASSERT_TRUE(removed);
  ASSERT_EQ(removed->status, 200) << removed->body;
  profile = nlohmann::json::parse(removed->body).at("profile");
  EXPECT_EQ(profile.at("has_avatar"), false);
  // Removal counts as a change too: the version goes on from 2 to 3 and doesn't start again.
  EXPECT_EQ(profile.at("avatar_version"), 3);
  auto gone = client.Get(path);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 404);
  EXPECT_EQ(storedObjects(), "0");
}

TEST_F(ManageAvatarTest, FailuresLeaveNoImageAndNoProfileChange) {
  auto client = server_->client();
  // This user exists in auth.users and gets a valid token, so the request passes authentication
  // and fails only at the profile.
  const std::string withoutProfile = createUser("no-profile@example.com", false);
  const std::string userId = createUser("bo@example.com");

  // The profile update finds no row: the image written before it must roll back too.
  auto orphan = client.Post("/functions/v1/manage-avatar", userHeaders(withoutProfile), webp(500),
                            "image/webp");
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->status, 404);
  EXPECT_EQ(nlohmann::json::parse(orphan->body).value("error", ""), "PROFILE_NOT_FOUND");
  EXPECT_EQ(storedObjects(), "0");

  struct Case {
    std::string name;
    testing::Headers headers;
    std::string body;
    int status;
    std::string code;
  };
  // The first case carries a correctly signed key that stands for no user, the second carries
  // nothing, and both must give 401. The other two have a valid user, so the image itself is what
  // gets refused.
  const Case cases[] = {
      {"anonymous key only",
       {{"apikey", server_->context().config.anonKey},
        {"Authorization", "Bearer " + server_->context().config.anonKey}},
       webp(500),
       401,
       "UNAUTHORIZED"},
      {"no credentials", {}, webp(500), 401, "UNAUTHORIZED"},
      {"not webp", userHeaders(userId), "GIF89a" + std::string(100, '\0'), 415,
       "AVATAR_INVALID_FORMAT"},
      {"too large", userHeaders(userId), webp(153601), 413, "AVATAR_TOO_LARGE"},
  };
  for (const auto& c : cases) {
    // The content type is image/webp in each case, so the 415 for the GIF must come from its
    // bytes.
    auto res = client.Post("/functions/v1/manage-avatar", c.headers, c.body, "image/webp");
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
    EXPECT_EQ(nlohmann::json::parse(res->body).value("error", ""), c.code) << c.name;
  }
  // Checked once after the loop: an object left behind by any of the cases would show in the
  // count.
  EXPECT_EQ(storedObjects(), "0");
  auto profile = admin_->exec(
      "select has_avatar::text, avatar_version::text from public.profiles where id = $1", {userId});
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->value(0, 0), "false");
  // The version is still 0, whereas a successful first upload would have made it 1.
  EXPECT_EQ(profile->value(0, 1), "0");
}

}  // namespace
}  // namespace veltumo
