/*
 * Checks how the server's settings are put together and how its signing secret is kept. loadConfig
 * merges flags, environment and a JSON file over the defaults and returns either a Config or an
 * error text. finishConfigForPort then adds the values that depend on the port, and
 * loadOrCreateSecrets reads or creates the secret in the data folder. The environment comes in
 * through a lookup function, so the tests do not depend on the variables of the machine they run
 * on.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "config/Config.h"
#include "core/TempDir.h"

namespace veltumo {
namespace {

// The lambda holds its own copy of the map, so it stays valid after this function returns. A name
// that is not in the map gives nullopt, like an unset variable.
EnvLookup envFrom(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
}

// The port is set in all three places, 7000 in the file, 7001 in the environment and 7002 as a
// flag, and the flag wins.
TEST(ConfigTest, FlagsBeatEnvironmentWhichBeatsTheConfigFile) {
  testing::TempDir dir("veltumo-config");
  const auto file = dir.path() / "server.json";
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // loadConfig reads it.
  std::ofstream(file) << R"({"port": 7000, "host": "127.0.0.2", "siteUrl": "https://file.example/",
                            "smtp": {"url": "smtp://file", "from": "a@file.example"},
                            "corsOrigins": ["https://one.example", "https://two.example/"],
                            "autoConfirmSignUp": false})";
  // Flags are accepted both as --name=value and as two separate arguments.
  auto config = loadConfig({"--config", file.string(), "--port=7002", "--data-dir", "rel/data"},
                           envFrom({{"VELTUMO_PORT", "7001"},
                                    {"VELTUMO_SMTP_URL", "smtp://env"},
                                    {"VELTUMO_DATABASE_URL", "postgresql:///x"}}));
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->port, 7002);
  EXPECT_EQ(config->host, "127.0.0.2");
  // The slash at the end is dropped, here and in corsOrigins. A browser's Origin header has none,
  // so an entry that kept it would not equal the header.
  EXPECT_EQ(config->siteUrl, "https://file.example");
  // Nested settings are merged one by one: the url comes from the environment while from keeps its
  // value from the file.
  EXPECT_EQ(config->smtp.url, "smtp://env");
  EXPECT_EQ(config->smtp.from, "a@file.example");
  EXPECT_EQ(config->databaseUrl, "postgresql:///x");
  EXPECT_FALSE(config->autoConfirmSignUp);
  EXPECT_EQ(config->corsOrigins,
            (std::vector<std::string>{"https://one.example", "https://two.example"}));
  // The relative data folder is made absolute, and the sounds folder follows from it unless it is
  // set.
  EXPECT_TRUE(config->dataDir.is_absolute());
  EXPECT_EQ(config->soundsDir, config->dataDir / "sounds");
}

TEST(ConfigTest, BadInputIsNamedAndDefaultsAreSafe) {
  struct Case {
    std::vector<std::string> args;
    std::string errorMentions;
  };
  // 70000 is above the highest port, 65535, and 12ab must not be read as 12. Each error has to
  // contain the flag, argument or file at fault.
  const Case cases[] = {
      {{"--port", "70000"}, "--port"},
      {{"--port", "12ab"}, "--port"},
      {{"--no-such-flag", "1"}, "--no-such-flag"},
      {{"--port"}, "--port"},
      {{"stray"}, "stray"},
      {{"--auto-confirm", "maybe"}, "--auto-confirm"},
      {{"--config", "/nonexistent/veltumo.json"}, "/nonexistent/veltumo.json"},
  };
  for (const auto& c : cases) {
    auto config = loadConfig(c.args, envFrom({}));
    ASSERT_FALSE(config) << c.args[0];
    EXPECT_NE(config.error().find(c.errorMentions), std::string::npos) << config.error();
  }
  // A request for help comes back through the error path with the exact text help, so a caller
  // must compare for it before reporting an error.
  auto help = loadConfig({"--help"}, envFrom({}));
  ASSERT_FALSE(help);
  EXPECT_EQ(help.error(), "help");
  EXPECT_NE(configHelpText().find("--database-url"), std::string::npos);

  auto defaults = loadConfig({}, envFrom({{"HOME", "/home/someone"}}));
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->host, "127.0.0.1") << "loopback unless told otherwise";
  EXPECT_EQ(defaults->port, 54321);
  EXPECT_EQ(defaults->dataDir, "/home/someone/.local/share/veltumo-server");

  // The public address needs the final port, so it is filled in by a second step on a copy of the
  // defaults.
  Config finished = *defaults;
  finishConfigForPort(finished, 40000);
  EXPECT_EQ(finished.publicUrl, "http://127.0.0.1:40000");
  for (const char* origin : {"veltumo-app://localhost", "http://127.0.0.1:40000"}) {
    EXPECT_NE(std::find(finished.corsOrigins.begin(), finished.corsOrigins.end(), origin),
              finished.corsOrigins.end())
        << origin;
  }
  for (const char* target : {"veltumo://auth/callback", "http://127.0.0.1:40000"}) {
    EXPECT_NE(
        std::find(finished.redirectAllowList.begin(), finished.redirectAllowList.end(), target),
        finished.redirectAllowList.end())
        << target;
  }
}

TEST(ConfigTest, AutoConfirmDefaultsOnOnlyOnLoopback) {
  struct Case {
    std::vector<std::string> args;
    bool autoConfirm;
  };
  const Case cases[] = {
      {{}, true},
      {{"--host", "127.0.0.2"}, true},
      {{"--host", "::1"}, true},
      {{"--host", "localhost"}, true},
      {{"--host", "0.0.0.0"}, false},
      {{"--host", "192.168.1.20"}, false},
      {{"--host", "::"}, false},
      {{"--host", "0.0.0.0", "--auto-confirm", "true"}, true},
      {{"--auto-confirm", "false"}, false},
  };
  for (const auto& c : cases) {
    auto config = loadConfig(c.args, envFrom({}));
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->autoConfirmSignUp, c.autoConfirm)
        << (c.args.empty() ? "defaults" : c.args[1]);
  }
}

TEST(ConfigTest, TheSecretIsCreatedOncePrivatelyAndNeverReplaced) {
  testing::TempDir dir("veltumo-secrets");
  Config first;
  first.dataDir = dir.path() / "data";
  // The data folder does not exist yet, so this call has to create it along with the file.
  ASSERT_TRUE(loadOrCreateSecrets(first));
  const auto file = first.dataDir / "secrets.json";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_GE(first.jwtSecret.size(), 64u);

  Config second;
  second.dataDir = first.dataDir;
  ASSERT_TRUE(loadOrCreateSecrets(second));
  // The second start must read the same secret back; a new one would make tokens signed with the
  // old one invalid.
  EXPECT_EQ(second.jwtSecret, first.jwtSecret);

  Config configured;
  configured.dataDir = first.dataDir;
  // A secret that is already set wins over the one in the file.
  configured.jwtSecret = "a-configured-secret-that-is-long-enough-0123456789";
  ASSERT_TRUE(loadOrCreateSecrets(configured));
  EXPECT_EQ(configured.jwtSecret, "a-configured-secret-that-is-long-enough-0123456789");

  // A damaged file stops the start instead of silently signing everyone out.
  std::ofstream(file, std::ios::trunc) << "{not json";
  Config damaged;
  damaged.dataDir = first.dataDir;
  EXPECT_FALSE(loadOrCreateSecrets(damaged));
}

}  // namespace
}  // namespace veltumo
