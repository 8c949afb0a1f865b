/*
 * Runs the server executable as a child process and takes one data folder through first start,
 * clean stop, restart, kill and recovery. ServerProcess forks and executes the server, polls for
 * the client file it writes, and reaps it on stop or destruction. The test starts three servers in
 * turn on the same folder, so the later ones meet the keys and files that the earlier ones left.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/HttpTestClient.h"
#include "core/TempDir.h"

namespace veltumo {
namespace {

// A file that cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Permission bits only. A failed stat gives 0, which cannot pass for the expected 0600.
unsigned mode(const std::filesystem::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The real server executable on a data folder, as ./run and the API tests start it.
class ServerProcess {
 public:
  // Port 0 lets the system pick a free port, so the real address is known only from the client
  // file. If the exec fails, _exit ends the child without running the exit handlers it copied from
  // the test process.
  explicit ServerProcess(const std::filesystem::path& dataDir) : dataDir_(dataDir) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // O_APPEND keeps the output of earlier runs on the same folder.
      int log =
          ::open((dataDir.string() + "/server.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execl(VELTUMO_SERVER_BINARY, VELTUMO_SERVER_BINARY, "--data-dir", dataDir.c_str(), "--port",
              "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~ServerProcess() {
    // pid_ is -1 once the child has been reaped, and kill with -1 would signal every process it
    // may reach. A child still running, as after a failed assertion, is ended here.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The client settings once this server answers at the address they name, or null after the
  // timeout. (A file left by a killed earlier run names a dead address.)
  nlohmann::json waitForClientConfig() {
    const auto file = dataDir_ / "client-config.json";
    // 1200 rounds with pauses of 100 ms wait about two minutes, plus the time spent on requests.
    for (int i = 0; i < 1200; ++i) {
      if (std::filesystem::exists(file)) {
        // Parsing without exceptions turns a half-written file into a discarded value, which is
        // not an object, so the loop tries again.
        auto json = nlohmann::json::parse(readAll(file), nullptr, false);
        if (json.is_object() && answers(json)) {
          return json;
        }
      }
      int status = 0;
      // WNOHANG returns at once, and gives the pid only when the child has ended. A server that
      // dies early thus ends the wait without using up the time.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
  }

  // A 200 alone is not enough: the key served has to equal the one in the file. The one second
  // limit keeps a dead address from holding up the poll.
  static bool answers(const nlohmann::json& config) {
    testing::HttpClient client(config.value("backendUrl", ""));
    client.set_connection_timeout(1, 0);
    auto res = client.Get("/config.json");
    return res && res->status == 200 &&
           nlohmann::json::parse(res->body, nullptr, false).value("anonKey", "") ==
               config.value("anonKey", "");
  }

  // Sends the signal and answers the exit code (-1 when killed by a signal).
  int stop(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::filesystem::path dataDir_;
  pid_t pid_ = -1;
};

// An empty string stands for no connection as well as for a status other than 200.
std::string getBody(const std::string& backendUrl, const std::string& path) {
  testing::HttpClient client(backendUrl);
  auto res = client.Get(path);
  return res && res->status == 200 ? res->body : "";
}

TEST(ServerStartupTest, FirstStartRestartAndRecoveryAfterKill) {
  testing::TempDir dataDir("veltumo-server");
  const auto clientConfigFile = dataDir.path() / "client-config.json";
  std::string anonKey;
  {
    ServerProcess server(dataDir.path());
    auto config = server.waitForClientConfig();
    ASSERT_TRUE(config.is_object()) << readAll(dataDir.path() / "server.out");
    anonKey = config.value("anonKey", "");
    const std::string url = config.value("backendUrl", "");
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    // The signature is 32 bytes, and base64url without padding needs 43 characters for its 256
    // bits at 6 bits each. Subtracting the last dot's index and 1 from the size counts the
    // characters after that dot.
    EXPECT_EQ(anonKey.size() - anonKey.find_last_of('.') - 1, 43u) << "HS256 signature part";
    // Compact one-line JSON, readable only by its owner, like the secrets.
    const std::string raw = readAll(clientConfigFile);
    // dump without an indent writes no line breaks or spaces between tokens, so a trailing newline
    // in the file would also fail.
    EXPECT_EQ(raw, config.dump());
    EXPECT_EQ(mode(clientConfigFile), 0600u);
    EXPECT_EQ(mode(dataDir.path() / "secrets.json"), 0600u);
    EXPECT_EQ(readAll(dataDir.path() / "server.out")
                  .find(nlohmann::json::parse(readAll(dataDir.path() / "secrets.json"))["jwtSecret"]
                            .get<std::string>()),
              std::string::npos)
        << "the secret never reaches the log";

    auto web = nlohmann::json::parse(getBody(url, "/config.json"), nullptr, false);
    ASSERT_TRUE(web.is_object());
    EXPECT_EQ(web.value("anonKey", ""), anonKey);
    EXPECT_EQ(web.value("backendUrl", ""), url);

    // A clean stop also removes the client file, so it cannot name a dead address.
    EXPECT_EQ(server.stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(clientConfigFile));
  }
  {
    ServerProcess server(dataDir.path());
    auto config = server.waitForClientConfig();
    ASSERT_TRUE(config.is_object()) << readAll(dataDir.path() / "server.out");
    EXPECT_EQ(config.value("anonKey", ""), anonKey) << "the key survives a restart";
    // SIGKILL cannot be caught, so the server gets no chance to clean up. This sets the scene for
    // the third start.
    EXPECT_EQ(server.stop(SIGKILL), -1);
  }
  ASSERT_TRUE(std::filesystem::exists(clientConfigFile));
  {
    // Killed without clean-up: the database server was left running and the client file stale.
    ServerProcess server(dataDir.path());
    auto config = server.waitForClientConfig();
    ASSERT_TRUE(config.is_object()) << readAll(dataDir.path() / "server.out");
    EXPECT_FALSE(getBody(config.value("backendUrl", ""), "/config.json").empty());
    // SIGINT has to end in a normal exit like SIGTERM, even after a start over leftovers.
    EXPECT_EQ(server.stop(SIGINT), 0);
  }
}

}  // namespace
}  // namespace veltumo
