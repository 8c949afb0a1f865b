// The shell's updater through the command table: checking the manifest, downloading with
// progress events and verifying the signature, installing by replacing the executable, and
// releasing handles. The network is a table of canned answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/host_core.h"
#include "minisign_fixtures.h"
#include "shell/fake/fake_shell.h"
#include "test_support.h"

namespace veltumo {
namespace {

using namespace testing;

constexpr const char* kEndpoint = "https://releases.example/desktop/internal/latest.json";
constexpr const char* kPackageUrl = "https://releases.example/veltumo-0.6.15";

// Stands in for the network: both calls look up the address in one table and note it in requested
// before anything can fail, so tests can also prove that no request was made. The timeout, size
// and cancel arguments are ignored, which leaves limits to the code that passes in the callbacks.
class CannedHttp : public HttpClient {
 public:
  std::map<std::string, HttpResponse> answers;
  std::vector<std::string> requested;
  // Applies to get only; a download does not look at it.
  std::optional<std::string> failure;         // network error text
  // A body longer than these sizes together gets one more chunk with the rest.
  std::vector<std::size_t> chunks = {8, 13};  // how a download body arrives
  bool announceLength = true;

  Result<HttpResponse> get(const std::string& url,
                           std::chrono::milliseconds,
                           std::size_t,
                           const std::atomic<bool>&) override {
    requested.push_back(url);
    if (failure) {
      return Err(*failure);
    }
    auto found = answers.find(url);
    // An address without an entry answers 404 as a normal response, not as a network error, so the
    // two paths stay apart in the tests.
    return found == answers.end() ? HttpResponse{404, ""} : found->second;
  }

  Status download(const std::string& url,
                  const std::filesystem::path& file,
                  const DownloadCallbacks& callbacks,
                  const std::atomic<bool>&) override {
    requested.push_back(url);
    auto found = answers.find(url);
    if (found == answers.end() || found->second.status != 200) {
      return Err("the release server answered HTTP 404");
    }
    const std::string& body = found->second.body;
    std::ofstream out(file, std::ios::binary);
    // Reported before the first byte, with an empty optional when the server gives no length.
    callbacks.started(announceLength ? std::optional<std::uint64_t>(body.size()) : std::nullopt);
    // The sizes are worked out first and always add up to the body. With chunks of 8 and 13, a
    // body of 30 bytes arrives as 8, 13 and 9, and one of 10 bytes as 8 and 2.
    std::vector<std::size_t> sizes;
    std::size_t at = 0;
    for (std::size_t size : chunks) {
      // The cut to what is left keeps at from passing the body's size, so the unsigned subtraction
      // cannot wrap around.
      sizes.push_back(std::min(size, body.size() - at));
      at += sizes.back();
    }
    if (at < body.size()) {
      sizes.push_back(body.size() - at);
    }
    at = 0;
    for (const std::size_t size : sizes) {
      out.write(body.data() + at, static_cast<std::streamsize>(size));
      // Flushed before the callback runs, so the bytes it is told about have already left the
      // stream's buffer for the file.
      out.flush();
      at += size;
      // A false answer ends the transfer after the chunk was written. The partial file stays where
      // it is; removing it is up to the caller, which the limit test checks.
      if (!callbacks.chunk(size)) {
        return Err("the transfer was stopped");
      }
    }
    return Ok();
  }
};

// Only the linux entry takes the given signature. The windows entry carries the signature "x", and
// checks still succeed, so entries for other platforms must not be judged.
Json manifest(const std::string& version, const std::string& signature = kPrehashedSignature) {
  return {{"version", version},
          {"notes", "Faster tray"},
          {"pub_date", "2026-12-01T10:00:00Z"},
          {"platforms",
           {{"linux-x86_64", {{"url", kPackageUrl}, {"signature", signature}}},
            {"windows-x86_64", {{"url", "https://releases.example/x.msi"}, {"signature", "x"}}}}}};
}

// Each test starts with an installed 0.6.14 program and a server offering 0.6.15 with a package
// that verifies. Tests then change the canned answers, or call makeCore again for other settings.
// The usual order is check for a handle, then download, then install or release with that handle.
class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    executable = folder.path() / "bin" / "veltumo";
    EXPECT_TRUE(replaceFile(executable, "old program").ok());
    // An explicit mode gives the install test something to compare: the replaced program must
    // still be executable.
    std::filesystem::permissions(executable, std::filesystem::perms(0755));
    http.answers[kEndpoint] = {200, manifest("0.6.15").dump()};
    http.answers[kPackageUrl] = {200, kPackage};
    makeCore(kEndpoint, kKeyASetting);
  }

  // Can be called repeatedly in one test. The shell, the canned answers and the list of requests
  // carry over, while handles belong to the core that gave them out and end with it.
  void makeCore(const std::string& endpoint,
                const std::string& key,
                std::uint64_t maxDownloadBytes = kDefaultMaxDownloadBytes) {
    core.reset();
    HostOptions options;
    options.dataFolder = folder.path() / "config";
    options.updater.endpoint = endpoint;
    options.updater.publicKey = key;
    options.updater.currentVersion = "0.6.14";
    options.updater.platform = "linux-x86_64";
    options.updater.downloadFolder = downloads();
    options.updater.maxDownloadBytes = maxDownloadBytes;
    options.updater.executablePath = executable;
    // Only a pointer is handed over, so http must outlive the core. The member order ensures it:
    // core is declared last and therefore destroyed first.
    options.http = &http;
    core.emplace(shell, std::move(options));
  }

  std::filesystem::path downloads() const { return folder.path() / "updates"; }
  std::size_t downloadedFiles() const {
    // The folder may not exist before a first download, and directory_iterator throws on a missing
    // folder, so that case counts as zero files.
    if (!std::filesystem::exists(downloads())) {
      return 0;
    }
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(downloads()),
                                                  std::filesystem::directory_iterator()));
  }

  CommandResult call(const std::string& name, Json args) {
    return core->onCommand(name, std::move(args));
  }
  CommandResult check() { return call("updater_check", {{"timeoutMs", 15000}}); }
  // Returns 0 if the check failed or offered nothing. The first handle a core gives out is 1, so a
  // later command with 0 is answered with an error and does not reach some other update.
  std::uint64_t checkHandle() {
    auto offer = check();
    EXPECT_TRUE(offer.ok() && offer->is_object()) << (offer.ok() ? offer->dump() : offer.error());
    return offer.ok() && offer->is_object() ? (*offer)["handle"].get<std::uint64_t>() : 0;
  }
  // Picks out the updater's events in the order they were sent, because the shell records all
  // events in one list.
  std::vector<Json> progressEvents() const {
    std::vector<Json> out;
    for (const auto& emitted : shell.emitted) {
      if (emitted.event == "veltumo://updater-progress") {
        out.push_back(emitted.payload);
      }
    }
    return out;
  }

  TempFolder folder;
  FakeShell shell;
  CannedHttp http;
  std::filesystem::path executable;
  std::optional<HostCore> core;
};

TEST_F(UpdaterTest, CheckOffersANewerReleaseWithItsDetails) {
  const auto offer = check();
  ASSERT_TRUE(offer.ok()) << offer.error();
  EXPECT_EQ(*offer, (Json{{"handle", 1},
                          {"version", "0.6.15"},
                          {"currentVersion", "0.6.14"},
                          {"notes", "Faster tray"},
                          {"pubDate", "2026-12-01T10:00:00Z"}}));
  // A single request shows that a check reads the manifest only and leaves the package alone.
  EXPECT_EQ(http.requested, std::vector<std::string>{kEndpoint});
  // Each check gives a new handle.
  EXPECT_EQ((*check())["handle"], 2);
}

TEST_F(UpdaterTest, CheckAnswersNullWhenNothingIsNewer) {
  // The same version, an older one, and a pre-release of the current one, which ranks below it:
  // 0.6.14-rc.1 comes before 0.6.14.
  for (const char* version : {"0.6.14", "0.6.13", "0.6.14-rc.1"}) {
    http.answers[kEndpoint] = {200, manifest(version).dump()};
    const auto offer = check();
    ASSERT_TRUE(offer.ok()) << offer.error();
    EXPECT_TRUE(offer->is_null()) << version;
  }
  // Status 204 means there is no update. Its empty body must not be parsed, or it would fail as a
  // manifest that is not a JSON object.
  http.answers[kEndpoint] = {204, ""};
  EXPECT_TRUE(check()->is_null());
}

TEST_F(UpdaterTest, CheckFailuresRejectWithAPlainText) {
  Json noLinux = manifest("0.6.15");
  noLinux["platforms"].erase("linux-x86_64");
  Json plainHttpPackage = manifest("0.6.15");
  plainHttpPackage["platforms"]["linux-x86_64"]["url"] = "http://releases.example/veltumo";
  struct Case {
    HttpResponse answer;
    const char* error;
  };
  // The signature's form and the package address are judged during the check, before a download
  // can start. A version of the wrong type, the number 7, is reported like a missing one.
  for (const Case& c : {
           Case{{200, noLinux.dump()}, "the release manifest has no entry for linux-x86_64"},
           Case{{200, "{\"version\": 7}"}, "the release manifest has no version"},
           Case{{200, "<html>"}, "the release manifest is not a JSON object"},
           Case{{200, manifest("soon").dump()}, "version \"soon\" is not a version"},
           Case{{200, manifest("0.6.15", "not a signature").dump()}, "signature is unreadable"},
           Case{{200, plainHttpPackage.dump()}, "package address must be https"},
           Case{{503, ""}, "the release server answered HTTP 503"},
       }) {
    http.answers[kEndpoint] = c.answer;
    const auto offer = check();
    ASSERT_FALSE(offer.ok()) << c.error;
    // Looks for the text anywhere in the answer, because the full message may put more words
    // around it.
    EXPECT_NE(offer.error().find(c.error), std::string::npos) << offer.error();
  }
  // From here get fails before it looks at the table, so this covers a broken connection, not an
  // unwelcome answer.
  http.failure = "timed out";
  EXPECT_EQ(check().error(), "the update check failed: timed out");
}

TEST_F(UpdaterTest, UnconfiguredOrUnsafeSettingsNeverReachTheNetwork) {
  struct Case {
    const char* endpoint;
    const char* key;
    const char* error;
  };
  // Settings are judged when a check is made, not when the core is built. The ftp row shows that a
  // loopback address alone is not enough: the exception below is for plain http.
  for (const Case& c : {
           Case{"", kKeyASetting, "updater not configured"},
           Case{kEndpoint, "", "updater not configured"},
           Case{"http://releases.example/latest.json", kKeyASetting,
                "updater not configured: the endpoint must be an https address"},
           Case{"ftp://127.0.0.1/latest.json", kKeyASetting,
                "updater not configured: the endpoint must be an https address"},
           Case{kEndpoint, "bm90IGEga2V5", "updater not configured: the public key"},
       }) {
    makeCore(c.endpoint, c.key);
    const auto offer = check();
    ASSERT_FALSE(offer.ok()) << c.endpoint;
    // rfind with position 0 can match only at the start, so this tests for a prefix and lets the
    // message go on with details.
    EXPECT_EQ(offer.error().rfind(c.error, 0), 0u) << offer.error();
  }
  // Requests pile up across all five cores, so one look after the loop covers them. It has to come
  // before the loopback check, which does make a request.
  EXPECT_TRUE(http.requested.empty());

  // Plain http is fine on loopback (local release servers).
  const std::string local = "http://127.0.0.1:8123/latest.json";
  http.answers[local] = {200, manifest("0.6.15").dump()};
  makeCore(local, kKeyASetting);
  EXPECT_TRUE(check().ok());
}

TEST_F(UpdaterTest, DownloadReportsProgressAndVerifies) {
  const auto handle = checkHandle();
  const auto done = call("updater_download", {{"handle", handle}});
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_TRUE(done->is_null());
  const auto events = progressEvents();
  // At least one progress event must sit between the first and the last. The exact number is left
  // open, so chunks may be reported together as long as their lengths add up to the package.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (Json{{"handle", handle},
                                  {"event", "Started"},
                                  {"contentLength", std::string(kPackage).size()}}));
  EXPECT_EQ(events.back(), (Json{{"handle", handle}, {"event", "Finished"}}));
  std::uint64_t received = 0;
  // Skips the first and last event. Writing i + 1 < size instead of i < size - 1 avoids wrapping
  // around on an empty list.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    EXPECT_EQ(events[i]["handle"], handle);
    received += events[i]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(received, std::string(kPackage).size());
  EXPECT_EQ(downloadedFiles(), 1u);
}

TEST_F(UpdaterTest, DownloadWithoutALengthStartsWithNull) {
  http.announceLength = false;
  const auto handle = checkHandle();
  ASSERT_TRUE(call("updater_download", {{"handle", handle}}).ok());
  EXPECT_TRUE(progressEvents().front()["contentLength"].is_null());
}

TEST_F(UpdaterTest, APackageThatDoesNotVerifyIsDeletedAndNeverInstalled) {
  struct Case {
    const char* name;
    std::string body;
    std::string signature;
  };
  // The first two rows change the body under a prehashed and a legacy signature. The third leaves
  // the body intact but is signed with a key other than the configured one.
  for (const Case& c : {Case{"tampered package", "veltumo test packagE\n", kPrehashedSignature},
                        Case{"legacy, tampered", "veltumo test package!\n", kLegacySignature},
                        Case{"another key", kPackage, kKeyBSignature}}) {
    http.answers[kEndpoint] = {200, manifest("0.6.15", c.signature).dump()};
    http.answers[kPackageUrl] = {200, c.body};
    const auto handle = checkHandle();
    const auto done = call("updater_download", {{"handle", handle}});
    ASSERT_FALSE(done.ok()) << c.name;
    EXPECT_EQ(done.error(), "update signature is invalid") << c.name;
    EXPECT_EQ(downloadedFiles(), 0u) << c.name;
    // The handle outlives the failed download, so the answer is that nothing was verified and not
    // that the handle is unknown.
    EXPECT_EQ(call("updater_install", {{"handle", handle}}).error(),
              "the update has not been downloaded and verified")
        << c.name;
  }
  EXPECT_EQ(readWholeFile(executable), "old program");
  EXPECT_FALSE(shell.relaunchedWith);
}

// The limit counts what was written, whatever length the server announced (or none).
TEST_F(UpdaterTest, ADownloadPastTheLimitIsStoppedAndDeleted) {
  const std::uint64_t size = std::string(kPackage).size();
  for (const bool announceLength : {true, false}) {
    SCOPED_TRACE(announceLength ? "length announced" : "no length");
    http.announceLength = announceLength;
    // One byte below the package's size is the tightest limit that must fail. If the package had
    // 21 bytes, a limit of 20 would stop it and the 21 used further down would let it through.
    makeCore(kEndpoint, kKeyASetting, size - 1);
    const auto handle = checkHandle();
    const auto done = call("updater_download", {{"handle", handle}});
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "the update package is larger than the download limit of " +
                                std::to_string(size - 1) + " bytes");
    EXPECT_EQ(downloadedFiles(), 0u);
    EXPECT_EQ(call("updater_install", {{"handle", handle}}).error(),
              "the update has not been downloaded and verified");
  }
  // A package of exactly the limit is fine.
  makeCore(kEndpoint, kKeyASetting, size);
  EXPECT_TRUE(call("updater_download", {{"handle", checkHandle()}}).ok());
  EXPECT_EQ(downloadedFiles(), 1u);
}

TEST(UpdaterSettingsFrom, TheDownloadLimitIsBuiltInAndOverriddenByTheEnvironment) {
  struct Case {
    const char* builtIn;
    std::optional<std::string> environment;
    std::uint64_t expected;
  };
  // A usable environment value beats the built-in one: 4096 wins over 1048576. An empty, zero,
  // negative, suffixed or too large value is ignored and does not count as a limit, so "0" over
  // 1048576 still gives 1048576. The row of 23 nines does not fit in 64 bits. If the built-in text
  // is unusable too, the default applies.
  for (const Case& c : {
           Case{"", std::nullopt, kDefaultMaxDownloadBytes},
           Case{"1048576", std::nullopt, 1048576},
           Case{"1048576", "4096", 4096},
           Case{"", "", kDefaultMaxDownloadBytes},
           Case{"1048576", "0", 1048576},
           Case{"", "-5", kDefaultMaxDownloadBytes},
           Case{"", "12 MiB", kDefaultMaxDownloadBytes},
           Case{"", "99999999999999999999999", kDefaultMaxDownloadBytes},
           Case{"lots", std::nullopt, kDefaultMaxDownloadBytes},
       }) {
    const auto settings = updaterSettingsFrom(
        [&](const char* name) -> std::optional<std::string> {
          // Converted to std::string so that the characters are compared and not two pointers.
          // Other variables read as unset, so only the limit can differ between rows.
          return std::string(name) == "VELTUMO_UPDATER_MAX_DOWNLOAD_BYTES" ? c.environment
                                                                           : std::nullopt;
        },
        "", "", c.builtIn);
    EXPECT_EQ(settings.maxDownloadBytes, c.expected)
        << c.builtIn << " / " << c.environment.value_or("(unset)");
  }
}

TEST_F(UpdaterTest, InstallReplacesTheExecutableAndRelaunchesIt) {
  const auto handle = checkHandle();
  // A handle from a check alone is not enough: install demands a finished, verified download.
  EXPECT_EQ(call("updater_install", {{"handle", handle}}).error(),
            "the update has not been downloaded and verified");
  ASSERT_TRUE(call("updater_download", {{"handle", handle}}).ok());

  const auto installed = call("updater_install", {{"handle", handle}});
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(readWholeFile(executable), kPackage);
  // Masking with perms::all leaves just the read, write and execute bits for the comparison. The
  // package was written as plain data, so the mode must be set on the new program.
  EXPECT_EQ(std::filesystem::status(executable).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0755));
  EXPECT_EQ(shell.relaunchedWith, executable.string());
  EXPECT_TRUE(core->state().quitting);
  // Nothing is left behind: no download, no temporary copy next to the program.
  EXPECT_EQ(downloadedFiles(), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(executable.parent_path()),
                          std::filesystem::directory_iterator()),
            1);
  // A successful install uses up its handle, so releasing it afterwards is an error and not a
  // silent success.
  EXPECT_EQ(call("updater_release", {{"handle", handle}}).error(), "unknown update handle");
}

TEST_F(UpdaterTest, APackageChangedAfterItsDownloadIsNotInstalled) {
  const auto handle = checkHandle();
  ASSERT_TRUE(call("updater_download", {{"handle", handle}}).ok());
  // The folder holds exactly one file after a single download, so the first entry is the package.
  const auto download = std::filesystem::directory_iterator(downloads())->path();
  // The temporary stream truncates the file and closes at the end of the statement, so the new
  // content is on disk before install runs.
  std::ofstream(download, std::ios::binary) << "swapped after the check";

  // Install has to verify the file again: the download's own check succeeded, and only the bytes
  // on disk changed since. The refusal comes before the program is replaced or the host starts to
  // quit.
  EXPECT_EQ(call("updater_install", {{"handle", handle}}).error(), "update signature is invalid");
  EXPECT_EQ(readWholeFile(executable), "old program");
  EXPECT_FALSE(shell.relaunchedWith);
  EXPECT_FALSE(core->state().quitting);
}

TEST_F(UpdaterTest, ReleaseForgetsTheHandleAndDeletesItsDownload) {
  const auto handle = checkHandle();
  ASSERT_TRUE(call("updater_download", {{"handle", handle}}).ok());
  ASSERT_EQ(downloadedFiles(), 1u);
  EXPECT_TRUE(call("updater_release", {{"handle", handle}})->is_null());
  EXPECT_EQ(downloadedFiles(), 0u);
  // After a release the handle is as unknown as 77, which was never given out, and this includes
  // releasing it a second time.
  for (const char* command : {"updater_release", "updater_download", "updater_install"}) {
    EXPECT_EQ(call(command, {{"handle", handle}}).error(), "unknown update handle") << command;
    EXPECT_EQ(call(command, {{"handle", 77}}).error(), "unknown update handle") << command;
  }
}

TEST_F(UpdaterTest, DownloadsLeftAtExitAreDeleted) {
  ASSERT_TRUE(call("updater_download", {{"handle", checkHandle()}}).ok());
  ASSERT_EQ(downloadedFiles(), 1u);
  // Destroying the core stands for the program's exit. No release is sent, so the cleanup must
  // come from the core's own teardown.
  core.reset();
  EXPECT_EQ(downloadedFiles(), 0u);
}

TEST_F(UpdaterTest, ArgumentsAreCheckedByTheBridgeAndSlowCommandsLeaveTheUiThread) {
  // An empty object gets past the check for an object and fails on the missing field. Handles are
  // not converted either: 1.5 is not cut to 1, and the text "1" is not read as a number.
  EXPECT_EQ(call("updater_check", Json::object()).error(),
            "invalid args for command \"updater_check\": field \"timeoutMs\" is missing");
  EXPECT_EQ(call("updater_download", {{"handle", 1.5}}).error(),
            "invalid args for command \"updater_download\": field \"handle\" must be an unsigned "
            "integer");
  EXPECT_EQ(call("updater_release", {{"handle", "1"}}).error(),
            "invalid args for command \"updater_release\": field \"handle\" must be an unsigned "
            "integer");
  // Commands that wait for the network or handle the package must report that they block.
  // Releasing a handle and updating the tray must not.
  for (const char* command : {"updater_check", "updater_download", "updater_install"}) {
    EXPECT_TRUE(core->commandBlocks(command)) << command;
  }
  EXPECT_FALSE(core->commandBlocks("updater_release"));
  EXPECT_FALSE(core->commandBlocks("update_tray_summary"));
}

}  // namespace
}  // namespace veltumo
