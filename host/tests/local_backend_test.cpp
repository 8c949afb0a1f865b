// The installed app's local backend: finding the user's running server, starting the packaged
// one and waiting for its address, the ways a start fails, stopping only what it started, the
// folders it uses; and the real process runner (output routing, exit status, stop).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/installed_layout.h"
#include "core/local_backend.h"
#include "shell/posix_process_runner.h"
#include "test_support.h"

namespace veltumo {
namespace {

using namespace testing;

// Drives LocalBackend against a scripted process runner and scripted health answers, so a whole
// start, poll and stop sequence needs no real server. connect() looks at the client config file
// and asks the address in it for its health; failing that it starts a process and polls, and each
// pause passes through FakeRunner::sleepFor, where the test writes the new server's config file.
// The started address has no scripted health answer, so connect() must accept it from its file
// alone. The remaining tests check the folder and layout functions by themselves, then run real
// children through PosixProcessRunner.
constexpr const char* kFoundUrl = "http://127.0.0.1:40001";
constexpr const char* kStartedUrl = "http://127.0.0.1:40002";

std::string clientConfig(const std::string& url, const std::string& key) {
  return Json{{"backendUrl", url}, {"anonKey", key}}.dump();
}

// A server program that is never run: its start, polls and stop are scripted.
class FakeRunner : public ProcessRunner {
 public:
  // An attempt is recorded before the scripted failure is looked at, so a refused start counts
  // here too.
  std::vector<ProcessSpec> started;
  std::vector<ProcessId> stopped;
  std::optional<std::string> startFailure;
  // Called on every poll pause with the number of pauses so far.
  std::function<void(int)> onPause;
  // With 2, exitStatus() reports a running process until the second pause, then status 1. Left
  // empty, the process does not end by itself.
  std::optional<int> exitAfterPauses;
  // Sampled inside start(), because by the time connect() returns the new server's file stands at
  // the same path.
  bool configFileExistedAtStart = false;
  // Has to be set again after each `runner = FakeRunner{}`: an empty path does not exist, so the
  // stale-file check would pass without testing anything.
  std::filesystem::path configFile;
  int pauses = 0;

  Result<ProcessId> start(const ProcessSpec& spec) override {
    started.push_back(spec);
    configFileExistedAtStart = std::filesystem::exists(configFile);
    if (startFailure) {
      return Err(*startFailure);
    }
    return ProcessId{4242};
  }
  std::optional<int> exitStatus(ProcessId) override {
    if (exitAfterPauses && pauses >= *exitAfterPauses) {
      return 1;
    }
    return std::nullopt;
  }
  Status stop(ProcessId process, std::chrono::milliseconds) override {
    stopped.push_back(process);
    return Ok();
  }
  // Returns at once and counts before calling, so onPause sees 1 on the first pause.
  void sleepFor(std::chrono::milliseconds) override {
    ++pauses;
    if (onPause) {
      onPause(pauses);
    }
  }
};

// Health checks: a status per address, or a network failure for any other.
class HealthAnswers : public HttpClient {
 public:
  // Keyed by the full address including the path, so an entry for the bare host would not match a
  // health request.
  std::map<std::string, long> statusByUrl;
  std::vector<std::string> asked;

  Result<HttpResponse> get(const std::string& url,
                           std::chrono::milliseconds,
                           std::size_t,
                           const std::atomic<bool>&) override {
    asked.push_back(url);
    auto found = statusByUrl.find(url);
    // An unlisted address acts like a dead port: the call itself fails, which is a different path
    // from an answer with status 503.
    if (found == statusByUrl.end()) {
      return Err("Couldn't connect to server");
    }
    return HttpResponse{found->second, "{\"status\":\"ok\"}"};
  }
  Status download(const std::string&,
                  const std::filesystem::path&,
                  const DownloadCallbacks&,
                  const std::atomic<bool>&) override {
    return Err("not used");
  }
};

// Each test makes its LocalBackend as a local variable over these members. It is destroyed before
// them, so its destructor can still reach the runner to stop a server.
class LocalBackendTest : public ::testing::Test {
 protected:
  TempFolder temp;
  FakeRunner runner;
  HealthAnswers http;
  LocalBackendSettings settings;

  void SetUp() override {
    settings.serverExecutable = "/opt/veltumo/libexec/veltumo/veltumo-server";
    // Two levels below the temporary folder and not created here, so the backend has to make it.
    settings.dataFolder = temp.path() / "share" / "veltumo-server";
    settings.soundsFolder = "/opt/veltumo/share/veltumo/sounds";
    // 50 ms is 0 in whole seconds, which is why the timeout message expected below says "within 0
    // s".
    settings.startTimeout = std::chrono::milliseconds(50);
    settings.pollInterval = std::chrono::milliseconds(1);
    // Must follow the dataFolder assignment, since configFile() is built from it.
    runner.configFile = configFile();
  }

  std::filesystem::path configFile() const { return settings.dataFolder / kClientConfigFileName; }

  // A failed write ends only this helper; the calling test records the failure and goes on.
  void writeConfig(const std::string& text) const { ASSERT_TRUE(replaceFile(configFile(), text)); }

  // The started server writes its file after `pauses` polls.
  void serverListensAfter(int pauses) {
    runner.onPause = [this, pauses](int count) {
      // Compared for equality, so the file is written once, at that exact pause, and the polls
      // before it find nothing.
      if (count == pauses) {
        writeConfig(clientConfig(kStartedUrl, "started-key"));
      }
    };
  }
};

TEST_F(LocalBackendTest, UsesTheUsersRunningServerOnlyWhenItsFileIsCompleteAndItAnswers) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::optional<long> health;  // empty: the address does not answer
    bool found;
  };
  // Each row after the first breaks one condition: the file, its JSON, its key, the health status
  // or the answer itself. Any one of them must lead to a new server.
  const std::vector<Case> cases = {
      {"answering server", clientConfig(kFoundUrl, "found-key"), 200, true},
      {"no file", std::nullopt, 200, false},
      {"file being written", "{\"backendUrl\": \"http://127.0.0.1:40001\", \"anon", 200, false},
      {"file without a key", Json{{"backendUrl", kFoundUrl}}.dump(), 200, false},
      {"server not ready", clientConfig(kFoundUrl, "found-key"), 503, false},
      {"left by a killed server", clientConfig(kFoundUrl, "found-key"), std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the "no file" row would find the file left by the row before it, with a healthy
    // address, and reuse that server.
    std::filesystem::remove_all(settings.dataFolder);
    // Also returns the pause count to zero; serverListensAfter(2) matches an exact count, so a
    // count carried over from an earlier row could miss it.
    runner = FakeRunner{};
    runner.configFile = configFile();
    http.statusByUrl.clear();
    if (c.file) {
      writeConfig(*c.file);
    }
    if (c.health) {
      http.statusByUrl[std::string(kFoundUrl) + "/auth/v1/health"] = *c.health;
    }
    // Armed for the found row as well, where a needless start would show up as the started address
    // and key.
    serverListensAfter(2);

    {
      // The inner scope runs the destructor before the stopped list is checked; nothing here calls
      // stop() directly.
      LocalBackend backend(runner, http, settings);
      auto address = backend.connect();
      ASSERT_TRUE(address) << address.error();
      EXPECT_EQ(address->url, c.found ? kFoundUrl : kStartedUrl);
      EXPECT_EQ(address->anonKey, c.found ? "found-key" : "started-key");
      EXPECT_EQ(backend.ownsServer(), !c.found);
      EXPECT_EQ(runner.started.size(), c.found ? 0u : 1u);
      // A stale file is gone before the new server starts, so it is never read as the new one's.
      EXPECT_FALSE(runner.configFileExistedAtStart);
    }
    // Leaving the launcher stops the server it started, never one it found.
    EXPECT_EQ(runner.stopped, c.found ? std::vector<ProcessId>{} : std::vector<ProcessId>{4242});
  }
}

TEST_F(LocalBackendTest, StartsThePackagedServerOnAFreePortInTheUsersFolder) {
  serverListensAfter(3);
  LocalBackend backend(runner, http, settings);
  ASSERT_TRUE(backend.connect());

  ASSERT_EQ(runner.started.size(), 1u);
  const auto& spec = runner.started.front();
  // Compared whole, so the order of arguments counts too. With port 0 the test cannot know the
  // number beforehand, and the address has to come back through the config file.
  EXPECT_EQ(spec.argv, (std::vector<std::string>{
                           "/opt/veltumo/libexec/veltumo/veltumo-server", "--data-dir",
                           settings.dataFolder.string(), "--port", "0", "--log-requests", "false",
                           "--sounds-dir", "/opt/veltumo/share/veltumo/sounds"}));
  EXPECT_EQ(spec.errorLog, settings.dataFolder / kServerLogFileName);
  EXPECT_TRUE(std::filesystem::is_directory(settings.dataFolder));
  // An exact comparison with mode 0700: any group or other bit fails it. This folder holds the
  // client key and the log.
  EXPECT_EQ(std::filesystem::status(settings.dataFolder).permissions(),
            std::filesystem::perms::owner_all);

  ASSERT_TRUE(backend.stop());
  ASSERT_TRUE(backend.stop());  // once stopped, nothing is left to stop
  // One entry after two stop() calls shows that the second did not reach the runner. The backend
  // is still alive here, so its destructor has added nothing.
  EXPECT_EQ(runner.stopped, std::vector<ProcessId>{4242});
  EXPECT_FALSE(backend.ownsServer());
}

TEST_F(LocalBackendTest, AStartThatFailsSaysWhyAndLeavesNothingRunning) {
  const std::string log = (settings.dataFolder / kServerLogFileName).string();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error;
    std::vector<ProcessId> stopped;
  };
  // Only the last row leaves a live process behind, so only there is a stop expected. In the first
  // no process exists, and in the second it has already ended with status 1.
  const std::vector<Case> cases = {
      {"cannot be started",
       [this] { runner.startFailure = "No such file or directory"; },
       "the local backend service (/opt/veltumo/libexec/veltumo/veltumo-server) could not be "
       "started: No such file or directory",
       {}},
      {"exits while starting",
       [this] { runner.exitAfterPauses = 2; },
       "the local backend service stopped while starting (exit status 1); its messages are in " +
           log,
       {}},
      {"never listens",
       [] {},
       "the local backend service did not start within 0 s; its messages are in " + log,
       {4242}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runner = FakeRunner{};
    runner.configFile = configFile();
    // Must come after the reset, since the row writes its failure into the new runner.
    c.arrange();
    LocalBackend backend(runner, http, settings);
    auto address = backend.connect();
    ASSERT_FALSE(address);
    EXPECT_EQ(address.error(), c.error);
    EXPECT_FALSE(backend.ownsServer());
    // Checked while the backend is still alive, so the timed-out server must be stopped within
    // connect() and not left to the destructor.
    EXPECT_EQ(runner.stopped, c.stopped);
  }
}

TEST(LocalBackendFolders, TheServersDataFolderFollowsXdgDataHomeElseHome) {
  struct Case {
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::optional<std::filesystem::path> expected;
  };
  // A relative or empty first value is passed over in favour of the home folder, and a relative
  // home counts as none. With neither usable the result is empty, not a path relative to the
  // current folder.
  const std::vector<Case> cases = {
      {"/x/data", "/home/ana", "/x/data/veltumo-server"},
      {"relative/data", "/home/ana", "/home/ana/.local/share/veltumo-server"},
      {"", "/home/bo", "/home/bo/.local/share/veltumo-server"},
      {std::nullopt, "relative", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveServerDataFolder(c.xdgDataHome, c.home), c.expected)
        << c.xdgDataHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST(InstalledLayoutTest, FindsThePackagedFilesRelativeToTheExecutable) {
  TempFolder root;
  const auto bin = root.path() / "usr" / "bin";
  const auto server = root.path() / "usr" / "libexec" / "veltumo" / "veltumo-server";
  const auto sounds = root.path() / "usr" / "share" / "veltumo" / "sounds";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(server.parent_path());
  // Taken from the folder of the executable: usr/bin plus this path leads to
  // usr/libexec/veltumo/veltumo-server.
  const std::filesystem::path fromBin = "../libexec/veltumo/veltumo-server";
  const std::filesystem::path soundsFromBin = "../share/veltumo/sounds";

  // A build-tree run: no server beside it.
  EXPECT_FALSE(findInstalledLayout(bin / "veltumo", fromBin, soundsFromBin));
  // Created between the two calls, so the first fails for want of a server and the second only
  // because its path is relative.
  std::ofstream(server) << "#!/bin/sh\n";
  EXPECT_FALSE(findInstalledLayout("veltumo", fromBin, soundsFromBin));  // not absolute

  auto layout = findInstalledLayout(bin / "veltumo", fromBin, soundsFromBin);
  ASSERT_TRUE(layout);
  // Paths compare by their text, so the result must have its ".." parts resolved to equal this
  // one.
  EXPECT_EQ(layout->serverExecutable, server);
  EXPECT_FALSE(layout->soundsFolder);  // no sound library installed: the server's own folder

  std::filesystem::create_directories(sounds);
  layout = findInstalledLayout(bin / "veltumo", fromBin, soundsFromBin);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->soundsFolder, sounds);
}

// Waits for a real child to end, without a clock: a bounded number of short pauses.
std::optional<int> waitForExit(PosixProcessRunner& runner, ProcessId child) {
  // 6000 pauses of 10 ms bound the wait at roughly a minute; a child that hangs gives an empty
  // result and fails the comparison instead of blocking the run.
  for (int i = 0; i < 6000; ++i) {
    if (auto status = runner.exitStatus(child)) {
      return status;
    }
    runner.sleepFor(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

TEST(PosixProcessRunnerTest, KeepsStandardOutputOutOfTheLogAndReportsTheExitStatus) {
  TempFolder temp;
  PosixProcessRunner runner;
  const auto log = temp.path() / "child.log";
  auto child = runner.start(
      {{"/bin/sh", "-c", "echo 'anon key: secret'; echo 'listening' >&2; exit 3"}, log});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(waitForExit(runner, *child), 3);
  // The system hands over an ended child's status once, so the runner has to keep it for later
  // questions.
  EXPECT_EQ(runner.exitStatus(*child), 3);  // asked again after it was waited for
  EXPECT_EQ(readWholeFile(log), "listening\n");
  EXPECT_EQ(std::filesystem::status(log).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(runner.stop(*child, std::chrono::seconds(1)));  // already ended: nothing to do

  // Starting succeeds even though the program does not exist; the failure shows up as the child's
  // exit status 127 and a line in the log.
  auto missing = runner.start({{"/nonexistent/veltumo-server"}, log});
  ASSERT_TRUE(missing);
  EXPECT_EQ(waitForExit(runner, *missing), 127);
  // The same log held "listening" from the first child, so a start must empty the file and not
  // append to it.
  EXPECT_EQ(readWholeFile(log), "the program could not be executed\n");
}

TEST(PosixProcessRunnerTest, StopEndsARunningChild) {
  TempFolder temp;
  PosixProcessRunner runner;
  // Sleeps far longer than the test waits, so an early end can only come from stop().
  auto child = runner.start({{"/bin/sleep", "600"}, temp.path() / "child.log"});
  ASSERT_TRUE(child) << child.error();
  EXPECT_FALSE(runner.exitStatus(*child));
  EXPECT_TRUE(runner.stop(*child, std::chrono::seconds(60)));
  // A child ended by a signal is reported as 128 plus its number. Seeing SIGTERM here also shows
  // that no stronger signal was needed within the 60 seconds allowed.
  EXPECT_EQ(runner.exitStatus(*child), 128 + SIGTERM);
}

}  // namespace
}  // namespace veltumo
