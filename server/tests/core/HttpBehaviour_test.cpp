/*
 * Starts the HTTP server inside the test process and checks what a browser or the web client sees:
 * cross-origin headers, JSON errors, static pages, the public sounds folder and the generated
 * configuration. For each test the fixture builds a small folder tree and registers just the
 * storage and static routes. Requests go through a real client to the server's port, while path
 * resolution and the sound listing are also called directly. A secret file beside the web root,
 * with a link to it from inside, shows whether anything outside a served folder can be read.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/InProcessServer.h"
#include "core/TempDir.h"
#include "http/SafePath.h"
#include "http/StaticFiles.h"
#include "storage/SoundListing.h"
#include "storage/StorageRoutes.h"

namespace veltumo {
namespace {

// Creates missing parent folders and replaces an existing file. The stream is closed at the end of
// the statement, so the content is on disk before the next request.
void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// A web root with an index, an asset, a secret next to (not inside) the root and a symbolic
// link that points at the secret; plus a sounds folder.
class HttpBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto base = dir_.path();
    writeFile(base / "web" / "index.html", "<!doctype html><title>app</title>");
    writeFile(base / "web" / "assets" / "app-1234.js", "console.log(1)");
    writeFile(base / "web" / "icon.svg", "<svg/>");
    writeFile(base / "secret.txt", "TOP SECRET");
    std::filesystem::create_symlink(base / "secret.txt", base / "web" / "leak.txt");
    // The content changes from a to b at offset 1000, so a byte range across that point shows
    // whether its start and end are right.
    sound_ = std::string(1000, 'a') + std::string(1000, 'b');
    writeFile(base / "sounds" / "noise" / "white-noise-v1.mp3", sound_);

    // The body limit is set low so that a small request can exceed it. The database address leads
    // nowhere, so these tests hold only for answers that need no database.
    Config config;
    config.dataDir = base;
    config.webRoot = base / "web";
    config.soundsDir = base / "sounds";
    config.siteUrl = "https://veltumo.example";
    config.anonKey = "anon-key-for-tests";
    config.maxBodyBytes = 4096;
    server_ = std::make_unique<testing::InProcessServer>(config, "host=/nonexistent",
                                                         [](HttpRouter& s, ServerContext& c) {
                                                           registerStorageRoutes(s, c);
                                                           registerStaticRoutes(s, c);
                                                         });
  }

  // Members are destroyed in reverse order, so the server is gone before its folder is removed.
  testing::TempDir dir_;
  std::string sound_;
  std::unique_ptr<testing::InProcessServer> server_;
};

// A preflight is the OPTIONS request by which a browser asks whether a cross-origin call is
// allowed. No REST route is registered here, yet known origins get 204, so the answer does not
// depend on the route.
TEST_F(HttpBehaviourTest, PreflightsAreAnsweredOnlyForKnownOrigins) {
  struct Case {
    std::string origin;
    bool allowed;
  };
  const std::string own = "http://127.0.0.1:" + std::to_string(server_->port());
  // The allowed origins are the desktop app, the configured site and the server's own address with
  // its actual port. An origin must match as a whole: veltumo.example.evil.com begins with the
  // site's name and is refused. Browsers send null for pages without a usable origin, and it is
  // refused too.
  const Case cases[] = {
      {"veltumo-app://localhost", true},
      {"https://veltumo.example", true},
      {own, true},
      {"https://veltumo.example.evil.com", false},
      {"https://evil.example", false},
      {"null", false},
  };
  auto client = server_->client();
  for (const auto& c : cases) {
    testing::Headers headers = {
        {"Origin", c.origin},
        {"Access-Control-Request-Method", "POST"},
        {"Access-Control-Request-Headers",
         "apikey,authorization,content-profile,content-type,prefer,x-client-info"}};
    auto res = client.Options("/rest/v1/weekly_tasks", headers);
    ASSERT_TRUE(res) << c.origin;
    if (c.allowed) {
      EXPECT_EQ(res->status, 204) << c.origin;
      // The answer names the asking origin itself and not a wildcard.
      EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.origin);
      const auto allowHeaders = res->get_header_value("Access-Control-Allow-Headers");
      // The allowed list is fixed and not an echo of the request: accept-profile, range and
      // x-supabase-api-version were not asked for.
      for (const char* h :
           {"authorization", "apikey", "content-type", "prefer", "accept-profile",
            "content-profile", "range", "x-client-info", "x-supabase-api-version"}) {
        EXPECT_NE(allowHeaders.find(h), std::string::npos) << h;
      }
      EXPECT_NE(res->get_header_value("Access-Control-Allow-Methods").find("PATCH"),
                std::string::npos);
    } else {
      EXPECT_EQ(res->status, 403) << c.origin;
      EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin")) << c.origin;
    }
  }
}

TEST_F(HttpBehaviourTest, AnswersCarryExposedHeadersAndErrorsAreJson) {
  auto client = server_->client();
  testing::Headers origin = {{"Origin", "veltumo-app://localhost"}};

  auto missing = client.Get("/rest/v1/no_such_route/at/all", origin);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // Errors need this header as well, otherwise the browser hides the status and body from the
  // calling page.
  EXPECT_EQ(missing->get_header_value("Access-Control-Allow-Origin"), "veltumo-app://localhost");
  const auto expose = missing->get_header_value("Access-Control-Expose-Headers");
  EXPECT_NE(expose.find("Content-Range"), std::string::npos);
  EXPECT_NE(expose.find("X-Supabase-Api-Version"), std::string::npos);
  // A missing code reads as an empty text here, so it fails the comparison instead of throwing.
  EXPECT_EQ(nlohmann::json::parse(missing->body).value("code", ""), "not_found");

  // A PATCH to an unknown path gets a JSON 404 and not the index page that a GET may fall back to.
  auto wrongMethod = client.Patch("/nothing/here", "{}", "application/json");
  ASSERT_TRUE(wrongMethod);
  EXPECT_EQ(wrongMethod->status, 404);
  EXPECT_TRUE(nlohmann::json::parse(wrongMethod->body).contains("message"));

  // 5000 bytes exceed the limit of 4096. The path has no route here, yet the answer is 413 and not
  // 404, so the size is what decides.
  auto tooLarge = client.Post("/rest/v1/notes", std::string(5000, 'x'), "application/json");
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->status, 413);
  EXPECT_EQ(nlohmann::json::parse(tooLarge->body).value("code", ""), "payload_too_large");

  // The request is still answered; without the allow header the browser keeps the answer from the
  // foreign page.
  auto evil = client.Get("/config.json", {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(evil);
  EXPECT_FALSE(evil->has_header("Access-Control-Allow-Origin"));
}

TEST_F(HttpBehaviourTest, WebEditionIsServedWithFallbackAndNoEscape) {
  auto client = server_->client();
  struct Case {
    std::string path;
    int status;
    std::string bodyStart;  // empty: JSON error
    std::string contentType;
  };
  // Paths such as /weekly belong to the client's own routing and get the index page. A missing
  // asset must stay a 404, because HTML sent in place of a script would only fail later in the
  // browser, and unknown API paths stay 404 as well. Attempts to leave the root, plain or
  // percent-encoded, and the link to the secret also get 404 instead of the index page.
  const Case cases[] = {
      {"/", 200, "<!doctype html>", "text/html"},
      {"/weekly", 200, "<!doctype html>", "text/html"},
      {"/reports/2026", 200, "<!doctype html>", "text/html"},
      {"/assets/app-1234.js", 200, "console.log", "text/javascript"},
      {"/icon.svg", 200, "<svg", "image/svg+xml"},
      {"/assets/missing-1.js", 404, "", ""},
      {"/../secret.txt", 404, "", ""},
      {"/%2e%2e/secret.txt", 404, "", ""},
      {"/assets/%2e%2e/%2e%2e/secret.txt", 404, "", ""},
      {"/..%2fsecret.txt", 404, "", ""},
      {"/leak.txt", 404, "", ""},
      {"/auth/v1/unknown", 404, "", ""},
  };
  for (const auto& c : cases) {
    auto res = client.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    // Checked for each case whatever its status, so an error body may not carry the secret either.
    EXPECT_EQ(res->body.find("TOP SECRET"), std::string::npos) << c.path;
    if (!c.bodyStart.empty()) {
      EXPECT_EQ(res->body.rfind(c.bodyStart, 0), 0u) << c.path << ": " << res->body;
      // Only the start is compared, so a charset may follow the type.
      EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.contentType, 0), 0u) << c.path;
    }
  }
  auto asset = client.Get("/assets/app-1234.js");
  ASSERT_TRUE(asset);
  // Immutable tells browsers not to ask again while the copy is fresh, so a changed asset needs a
  // new file name.
  EXPECT_NE(asset->get_header_value("Cache-Control").find("immutable"), std::string::npos);
}

// Calls the path check directly, so nothing in the HTTP client or server can tidy a path
// beforehand.
TEST_F(HttpBehaviourTest, SafePathRefusesEverythingOutsideTheRoot) {
  const auto root = dir_.path() / "web";
  struct Case {
    std::string path;
    bool found;
  };
  // The leading slash is optional and a single dot is harmless, but folders are refused, since
  // only files count as found. The explicit length of 13 keeps the zero byte and the x after it;
  // without it the text would end at the zero byte and equal /index.html, which exists.
  const Case cases[] = {
      {"/index.html", true},
      {"assets/app-1234.js", true},
      {"/./icon.svg", true},
      {"/../secret.txt", false},
      {"/assets/../../secret.txt", false},
      {"/leak.txt", false},
      {"/assets", false},
      {"/", false},
      {std::string("/index.html\0x", 13), false},
      {"\\..\\secret.txt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveInsideRoot(root, c.path).has_value(), c.found) << c.path;
  }
}

// Four of the added entries must not be listed: the half-written file with a leading dot, the
// empty file, the file in a hidden folder and the symbolic link. What remains is rain-v1.mp3 and
// the fixture's white noise, in the order of their paths.
TEST_F(HttpBehaviourTest, SoundsBucketPublishesWhatItHolds) {
  const auto sounds = dir_.path() / "sounds";
  writeFile(sounds / "ambience" / "rain-v1.mp3", "rain");
  writeFile(sounds / "ambience" / ".rain-v1.Ab12Cd", "half written");
  writeFile(sounds / "lofi" / "night-study-v1.mp3", "");
  writeFile(sounds / ".cache" / "x.mp3", "hidden folder");
  std::filesystem::create_symlink(dir_.path() / "secret.txt", sounds / "ambience" / "leak.mp3");

  auto client = server_->client();
  auto listing = client.Get("/storage/v1/object/public/sounds/index.json");
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->status, 200);
  EXPECT_EQ(nlohmann::json::parse(listing->body)["files"],
            nlohmann::json({"ambience/rain-v1.mp3", "noise/white-noise-v1.mp3"}));

  // A deployment's own listing file wins over the generated one.
  writeFile(sounds / "index.json", R"({"files":["custom.mp3"]})");
  // The file is picked up without a restart, although the generated listing was served just
  // before. It is passed on as written: custom.mp3 does not exist in the folder.
  auto own = client.Get("/storage/v1/object/public/sounds/index.json");
  ASSERT_TRUE(own);
  EXPECT_EQ(nlohmann::json::parse(own->body)["files"], nlohmann::json({"custom.mp3"}));

  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(listSoundFiles(dir_.path() / "missing").empty());
}

TEST_F(HttpBehaviourTest, ConfigAndSoundsServeTheWebClient) {
  auto client = server_->client();
  auto config = client.Get("/config.json");
  ASSERT_TRUE(config);
  ASSERT_EQ(config->status, 200);
  const auto json = nlohmann::json::parse(config->body);
  // The test configures no public address, so the server has to build these URLs from the port it
  // really listens on.
  const std::string own = "http://127.0.0.1:" + std::to_string(server_->port());
  EXPECT_EQ(json.value("backendUrl", ""), own);
  EXPECT_EQ(json.value("anonKey", ""), "anon-key-for-tests");
  EXPECT_EQ(json.value("publicSiteOrigin", ""), "https://veltumo.example");
  EXPECT_EQ(json.value("avatarBaseUrl", ""), own + "/storage/v1/object/public");
  EXPECT_EQ(json.value("soundBaseUrl", ""), own + "/storage/v1/object/public/sounds");

  auto whole = client.Get("/storage/v1/object/public/sounds/noise/white-noise-v1.mp3");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "audio/mpeg");
  EXPECT_EQ(whole->body, sound_);
  EXPECT_FALSE(whole->get_header_value("ETag").empty());

  // Both ends of a byte range are included, so 990-1009 is 20 bytes: ten times a followed by ten
  // times b.
  auto part = client.Get("/storage/v1/object/public/sounds/noise/white-noise-v1.mp3",
                         {{"Range", "bytes=990-1009"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, sound_.substr(990, 20));

  // A missing sound and the ways out of the sounds folder get the same 404, so the answer does not
  // show whether a file exists outside.
  for (const char* path : {"/storage/v1/object/public/sounds/noise/none.mp3",
                           "/storage/v1/object/public/sounds/../secret.txt",
                           "/storage/v1/object/public/sounds/%2e%2e/secret.txt"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("TOP SECRET"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace veltumo
