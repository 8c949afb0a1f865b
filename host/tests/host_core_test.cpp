// Start-up, the main window, closing, second launches and resume, against the fake shell.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/host_core.h"
#include "shell/fake/fake_shell.h"
#include "test_support.h"

namespace veltumo {
namespace {

using testing::breakLock;
using testing::TempFolder;

// Exercises the core's start-up and window handlers against a fake shell: which launches show the
// main window, what closing a window does, and what a second launch or a resume emits. Tests
// prepare files, windows and state, build the core with host(), call a handler as the platform
// would, and compare the shell's recorded calls, events and exit code. Windows belong to the shell
// and can be added before or after the core is built, but files must be in place before startUp
// reads them. State can be set directly only once the core exists.
MiniTimerSync storedSync(const std::string& sessionKey) {
  MiniTimerSync sync;
  sync.mode = "focus";
  sync.snapshot.authenticated = true;
  sync.snapshot.sessionKey = sessionKey;
  sync.snapshot.status = "FOCUS";
  return sync;
}

// Also the base of the two parameterized suites below, which add only their case type.
class HostCoreTest : public ::testing::Test {
 protected:
  HostCoreTest() { shell.addWindow("main"); }

  // Builds the core without starting it, so a test can still break locks or set state before
  // startUp. The backend address is what the open_url checks are measured against.
  HostCore& host(std::vector<std::string> arguments = {}) {
    HostOptions options;
    options.dataFolder = folder.path();
    options.config.backendUrl = "https://abc.backend.example";
    options.launchArguments = std::move(arguments);
    core.emplace(shell, std::move(options));
    return *core;
  }

  // The temporary stream is closed at the end of the statement, so the text is complete on disk
  // before the core reads it.
  void writeFile(const char* name, const std::string& text) {
    std::ofstream(folder.path() / name) << text;
  }

  // Keeps the order of emission and drops the payloads, so tests can compare the sequence of
  // events in one step.
  std::vector<std::string> emittedEvents() const {
    std::vector<std::string> names;
    for (const auto& e : shell.emitted) {
      names.push_back(e.event);
    }
    return names;
  }

  // The core comes last so that it is destroyed before the shell and folder it uses.
  TempFolder folder;
  FakeShell shell;
  std::optional<HostCore> core;
};

struct LaunchCase {
  const char* name;
  const char* preferences;  // nullptr: no file
  std::vector<std::string> arguments;
  bool shown;
};

// WithParamInterface is used because HostCoreTest is already a gtest fixture; TestWithParam would
// bring in the Test base a second time.
class StartUpWindow : public HostCoreTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(StartUpWindow, ShowsTheMainWindowUnlessStartMinimizedWithoutADeepLink) {
  const LaunchCase& c = GetParam();
  if (c.preferences != nullptr) {
    writeFile("desktop-preferences.json", c.preferences);
  }
  ASSERT_TRUE(host(c.arguments).startUp().ok());
  EXPECT_EQ(shell.windows["main"].visible, c.shown);
  if (c.shown) {
    // The full list is compared, so start-up may touch windows only in these three steps and in
    // this order. Hotkey requests do not show up here; the fake shell records them separately.
    EXPECT_EQ(shell.calls,
              (std::vector<std::string>{"unminimize main", "show main", "focus main"}));
  } else {
    // A minimized start leaves the window alone altogether, instead of showing it and hiding it
    // again.
    EXPECT_TRUE(shell.calls.empty());
  }
}

const char* kMinimized = R"({"startMinimized":true})";

INSTANTIATE_TEST_SUITE_P(
    Launches,
    StartUpWindow,
    ::testing::Values(
        LaunchCase{"PlainNoFile", nullptr, {}, true},
        LaunchCase{"PlainStartMinimized", kMinimized, {}, false},
        LaunchCase{"DeepLinkStartMinimized", kMinimized, {"veltumo://auth/callback?code=x"}, true},
        LaunchCase{"DeepLinkAfterOtherArguments", kMinimized, {"--autostart", "veltumo://a"}, true},
        LaunchCase{"BareSchemeIsTenBytes", kMinimized, {"veltumo://"}, true},
        LaunchCase{"ShorterThanTenBytes", kMinimized, {"veltumo:/"}, false},
        LaunchCase{"SchemeIsCaseSensitiveHere", kMinimized, {"VELTUMO://auth"}, false},
        LaunchCase{"AutostartAloneShows", R"({"startMinimized":false})", {"--autostart"}, true},
        LaunchCase{"AutostartStartMinimized", kMinimized, {"--autostart"}, false},
        LaunchCase{"MalformedFileMeansDefaults", "{\"startMinimized\":true", {}, true}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

TEST_F(HostCoreTest, StartUpStoresPreferencesAndRememberedPosition) {
  writeFile("desktop-preferences.json",
            R"({"startMinimized":true,"shortcuts":{"toggleTimer":"Ctrl+Alt+T",)"
            R"("openVeltumo":"Ctrl+Alt+O","toggleMiniTimer":"Ctrl+Alt+I"}})");
  writeFile("mini-timer-position.json", R"({"x":-40,"y":24})");
  ASSERT_TRUE(host().startUp().ok());
  // Copies the preferences out; the result is empty if the lock is unusable, which the next line
  // rules out.
  const auto preferences = core->state().preferences.with([](auto& p) { return p; });
  ASSERT_TRUE(preferences);
  EXPECT_TRUE(preferences->startMinimized);
  EXPECT_EQ(preferences->shortcuts.toggleMiniTimer, "Ctrl+Alt+I");
  const auto position = core->state().miniTimer.with([](auto& m) { return m.rememberedPosition; });
  // Two levels are checked: the outer value is present when the lock was usable, the inner one
  // when a position is remembered.
  ASSERT_TRUE(position && *position);
  EXPECT_EQ(**position, (StoredWindowPosition{-40, 24}));
}

TEST_F(HostCoreTest, StartUpSkipsStepsWhoseLockIsUnusable) {
  writeFile("desktop-preferences.json", kMinimized);
  writeFile("mini-timer-position.json", R"({"x":1,"y":2})");
  host();
  // The locks live in the core's state, so they can be broken only after host() and must be broken
  // before startUp.
  breakLock(core->state().preferences);
  breakLock(core->state().miniTimer);
  ASSERT_TRUE(core->startUp().ok());
  // The loaded preference still decides the window.
  EXPECT_FALSE(shell.windows["main"].visible);
}

TEST_F(HostCoreTest, ShowMainWindowGoesOnPastFailingSteps) {
  // Two of the three steps fail, yet the command succeeds and focus is still tried. The shell
  // records failed operations as well, so all three appear in the list.
  shell.failOperation("unminimize");
  shell.failOperation("show");
  host();
  EXPECT_TRUE(core->onCommand("show_main_window", nullptr).ok());
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"unminimize main", "show main", "focus main"}));
}

// An empty exitCode means the shell was never asked to exit.
struct CloseCase {
  const char* name;
  bool keepRunningInTray;
  bool quitting;
  CloseDecision decision;
  bool mainVisibleAfter;
  std::optional<int> exitCode;
};

class MainWindowClose : public HostCoreTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MainWindowClose, FollowsQuittingAndKeepRunningInTray) {
  const CloseCase& c = GetParam();
  shell.windows["main"].visible = true;
  // The mini timer gets a position so that there is something to save when the close leads to
  // quitting.
  shell.addWindow("mini-timer", {true, false, false, StoredWindowPosition{1516, 24}});
  host();
  core->state().keepRunningInTray = c.keepRunningInTray;
  core->state().quitting = c.quitting;

  EXPECT_EQ(core->onCloseRequested("main"), c.decision);
  EXPECT_EQ(shell.windows["main"].visible, c.mainVisibleAfter);
  EXPECT_EQ(shell.exitCode, c.exitCode);
  // True only for the case in which the close itself starts the quit. It predicts both the
  // quitting flag and the saved file: already quitting saves nothing here, and hiding to the tray
  // saves nothing either.
  const bool quitByClose = !c.quitting && !c.keepRunningInTray;
  EXPECT_EQ(core->state().quitting.load(), c.quitting || quitByClose);
  // Quitting through a close saves the mini timer position first.
  const auto saved = readWholeFile(folder.path() / "mini-timer-position.json");
  EXPECT_EQ(saved.has_value(), quitByClose);
  if (quitByClose) {
    EXPECT_EQ(*saved, R"({"x":1516,"y":24})");
  }
}

// Quitting takes priority: once it is set the window may close and the exit code is 0, whatever
// keepRunningInTray says. Otherwise the close is refused in both cases. With the tray option the
// window is hidden and no exit is asked for; without it the window stays visible while the shell
// is told to exit with 0.
INSTANTIATE_TEST_SUITE_P(
    Closes,
    MainWindowClose,
    ::testing::Values(
        CloseCase{"KeepRunningHides", true, false, CloseDecision::kKeepOpen, false, std::nullopt},
        CloseCase{"NoKeepRunningQuits", false, false, CloseDecision::kKeepOpen, true, 0},
        CloseCase{"QuittingLetsItCloseAndEnds", true, true, CloseDecision::kClose, true, 0},
        CloseCase{"QuittingWithoutKeepRunning", false, true, CloseDecision::kClose, true, 0}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(HostCoreTest, MiniTimerCloseIsAManualHideOfTheCurrentSession) {
  shell.addWindow("mini-timer", {true, false, false, StoredWindowPosition{10, 20}});
  host();
  // Puts a visible mini timer with a running session straight into the state, so no sync command
  // is needed.
  core->state().miniTimer.with([](MiniTimerState& m) {
    m.sync = storedSync("user-1:4");
    m.requested = true;
    m.visible = true;
  });
  // The window is hidden and not destroyed, so the close is refused.
  EXPECT_EQ(core->onCloseRequested("mini-timer"), CloseDecision::kKeepOpen);
  EXPECT_FALSE(shell.windows["mini-timer"].visible);
  const auto mini = core->state().miniTimer.with([](MiniTimerState& m) { return m; });
  ASSERT_TRUE(mini);
  // The session's key is kept as dismissed, which marks the hide as the user's choice for that
  // session only.
  EXPECT_EQ(mini->dismissedSessionKey, "user-1:4");
  EXPECT_FALSE(mini->requested);
  EXPECT_FALSE(mini->visible);
  // The position is read from the window during the hide, then kept in memory and written to the
  // file.
  EXPECT_EQ(mini->rememberedPosition, (StoredWindowPosition{10, 20}));
  EXPECT_EQ(readWholeFile(folder.path() / "mini-timer-position.json"), R"({"x":10,"y":20})");
  EXPECT_FALSE(shell.exitCode);
}

TEST_F(HostCoreTest, UnusableMiniTimerLockIsReportedByNameAndSkippedByHandlers) {
  shell.addWindow("mini-timer", {true, false, false, std::nullopt});
  host();
  breakLock(core->state().miniTimer);
  // The direct call reports the broken lock to its caller, whereas the handlers below have nobody
  // to answer to and carry on.
  const Status hidden = core->hideMiniTimer(true);
  ASSERT_FALSE(hidden.ok());
  EXPECT_EQ(hidden.error(), "mini timer state unavailable");
  EXPECT_TRUE(shell.windows["mini-timer"].visible) << "nothing changes";

  EXPECT_EQ(core->onCloseRequested("mini-timer"), CloseDecision::kKeepOpen);
  core->onWindowMoved("mini-timer", 5, 6);
  core->onResumed();
  // The resume event needs no mini timer state and still goes out; only the snapshot that would
  // follow it is left out.
  EXPECT_EQ(emittedEvents(), std::vector<std::string>{"veltumo://runtime-resumed"});
}

TEST_F(HostCoreTest, MovingTheMiniTimerOnlyUpdatesTheRememberedPosition) {
  host();
  // Moves of the main window are ignored, so no position is remembered yet.
  core->onWindowMoved("main", 1, 1);
  EXPECT_EQ(*core->state().miniTimer.with([](auto& m) { return m.rememberedPosition; }),
            std::nullopt);
  core->onWindowMoved("mini-timer", -1200, 30);
  EXPECT_EQ(*core->state().miniTimer.with([](auto& m) { return m.rememberedPosition; }),
            (StoredWindowPosition{-1200, 30}));
  // A move changes only the state in memory. The file is written at calmer moments, such as hiding
  // the mini timer or quitting through a close.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "mini-timer-position.json"));
}

TEST_F(HostCoreTest, SecondLaunchHandsOverDeepLinksAndShowsTheWindow) {
  host({"veltumo://auth/callback?code=first"}).startUp().ok();
  // Start-up has shown the window, so it is reset; the checks after the relaunch then see only
  // what the relaunch did.
  shell.windows["main"] = {};
  shell.calls.clear();

  // Of the four arguments only the two with the application's scheme are handed over, in their
  // order and in one event. The switch and the https address are dropped.
  core->onRelaunch({"--autostart", "veltumo://auth/callback?code=abcdefgh", "https://x.example",
                    "veltumo://other"},
                   "/home/someone");
  ASSERT_EQ(shell.emitted.size(), 1u);
  EXPECT_EQ(shell.emitted[0].event, "veltumo://deep-link");
  EXPECT_EQ(shell.emitted[0].payload,
            Json::array({"veltumo://auth/callback?code=abcdefgh", "veltumo://other"}));
  EXPECT_TRUE(shell.windows["main"].visible);
  EXPECT_TRUE(shell.windows["main"].focused);

  // A plain second launch only shows the window; the launch URLs stay those of the first launch.
  core->onRelaunch({}, "/");
  // Without deep links no event is sent, not even one with an empty list, so the count stays at
  // one.
  EXPECT_EQ(shell.emitted.size(), 1u);
  const auto launchUrls = core->onCommand("get_deep_link_launch_urls", Json::object());
  ASSERT_TRUE(launchUrls.ok());
  EXPECT_EQ(*launchUrls, Json::array({"veltumo://auth/callback?code=first"}));
}

TEST_F(HostCoreTest, ResumeEmitsToEveryWindowAndReEmitsTheMiniTimerSnapshot) {
  host();
  core->onResumed();
  ASSERT_EQ(emittedEvents(), std::vector<std::string>{"veltumo://runtime-resumed"});
  EXPECT_TRUE(shell.emitted[0].payload.is_null());

  // A stored sync is re-emitted only while the mini timer window exists.
  core->state().miniTimer.with([](MiniTimerState& m) { m.sync = storedSync("user-1:1"); });
  shell.emitted.clear();
  core->onResumed();
  EXPECT_EQ(emittedEvents(), std::vector<std::string>{"veltumo://runtime-resumed"});

  // Stored sync and existing window are now both given, which is what the snapshot needs; the
  // round before had only the sync.
  shell.addWindow("mini-timer");
  shell.emitted.clear();
  core->onResumed();
  // The general resume event comes first and the mini timer's snapshot follows it.
  ASSERT_EQ(emittedEvents(),
            (std::vector<std::string>{"veltumo://runtime-resumed", "veltumo://mini-timer-state"}));
  EXPECT_EQ(shell.emitted[1].payload["sessionKey"], "user-1:1");
}

TEST_F(HostCoreTest, ShellServices) {
  host();
  // The version is written out here, so it has to be changed together with the application's
  // version.
  EXPECT_EQ(*core->onCommand("get_app_version", nullptr), "0.6.14");

  // Uses https and the host given as backendUrl in host(), with a sign-in path, so it passes the
  // filter.
  const std::string allowed = "https://abc.backend.example/auth/v1/authorize?provider=google";
  ASSERT_TRUE(core->onCommand("open_url", Json{{"url", allowed}}).ok());
  EXPECT_EQ(shell.openedUrls, std::vector<std::string>{allowed});

  const auto refused = core->onCommand("open_url", Json{{"url", "https://evil.example/"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "open_url refused: only the backend's https sign-in addresses can be opened");
  // The count is still one: a refused address never reaches the shell.
  EXPECT_EQ(shell.openedUrls.size(), 1u);

  // The address is allowed, so the answer now carries the failure to open it and not the refusal
  // text.
  shell.failOperation("open");
  const auto failed = core->onCommand("open_url", Json{{"url", allowed}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no browser");
}

}  // namespace
}  // namespace veltumo
