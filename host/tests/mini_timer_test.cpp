// The mini timer: when it shows, where a new window goes, and its commands.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/host_core.h"
#include "core/mini_timer_controller.h"
#include "core/mini_timer_placement.h"
#include "shell/fake/fake_shell.h"
#include "test_support.h"

namespace veltumo {
namespace {

using testing::breakLock;
using testing::TempFolder;

// Tests the mini timer from its bare decisions up to its commands. Two tables check
// miniTimerShown() and placeMiniTimer() alone; MiniTimerTest then sends commands by name to a
// HostCore over a FakeShell and reads the outcome from the fake's windows, the emitted events and
// the MiniTimerState behind its lock. A sync brings the mode, the on-top flag and a snapshot,
// while show and hide change the request and the dismissal that later syncs weigh against the
// mode. Order matters: show fails until a signed-in snapshot has been synced.
struct ShowCase {
  const char* name;
  bool authenticated;
  const char* mode;
  bool active;
  bool requested;
  bool dismissed;
  bool shown;
};

class MiniTimerDecision : public ::testing::TestWithParam<ShowCase> {};

// The rows fix an order of precedence. Being signed out hides the timer whatever else is set; then
// a request shows it, even over a dismissal; then a dismissal hides it; last comes the mode.
// "always" shows it, "focus" needs an active session, and "off" or an unknown word hides it. For
// example, "focus" with an active session, no request and a dismissal gives hidden.
TEST_P(MiniTimerDecision, FollowsModeRequestAndDismissal) {
  const ShowCase& c = GetParam();
  MiniTimerSync sync;
  sync.mode = c.mode;
  sync.snapshot.authenticated = c.authenticated;
  sync.snapshot.active = c.active;
  EXPECT_EQ(miniTimerShown(sync, c.requested, c.dismissed), c.shown);
}

// The values after the name are authenticated, mode, active, requested, dismissed and the expected
// result. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table,
    MiniTimerDecision,
    ::testing::Values(
        ShowCase{"SignedOutNeverEvenWhenRequested", false, "always", true, true, false, false},
        ShowCase{"AlwaysWithoutSession", true, "always", false, false, false, true},
        ShowCase{"AlwaysDismissed", true, "always", true, false, true, false},
        ShowCase{"AlwaysDismissedButRequested", true, "always", true, true, true, true},
        ShowCase{"FocusWithoutSession", true, "focus", false, false, false, false},
        ShowCase{"FocusWithSession", true, "focus", true, false, false, true},
        ShowCase{"FocusDismissed", true, "focus", true, false, true, false},
        ShowCase{"FocusRequestedWithoutSession", true, "focus", false, true, true, true},
        ShowCase{"OffUnlessRequested", true, "off", true, false, false, false},
        ShowCase{"OffRequested", true, "off", false, true, false, true},
        ShowCase{"UnknownModeIsOff", true, "sometimes", true, false, false, false},
        ShowCase{"UnknownModeRequested", true, "sometimes", true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
  const char* name;
  // Empty when no position is known, which leads straight to the corner.
  std::optional<StoredWindowPosition> candidate;
  std::vector<MonitorArea> monitors;
  // When empty, the corner is taken on the first monitor in the list, so the order of the list
  // matters.
  std::optional<MonitorArea> primary;
  // Empty means no position is given at all, which happens when there is no monitor.
  std::optional<StoredWindowPosition> placed;
};

class MiniTimerPlacement : public ::testing::TestWithParam<PlaceCase> {};

// A candidate is kept if it lies on a monitor, with 80 to the left and 40 above still allowed at
// scale 1. Otherwise the corner is x + width - (360 + 24) * scale and y + 24 * scale. For kLeft
// that is 1920 - 384 = 1536 and 24.
TEST_P(MiniTimerPlacement, KeepsAVisibleSpotElseTheTopRightCorner) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(placeMiniTimer(c.candidate, c.monitors, c.primary), c.placed);
}

// The values are x, y, width, height and scale. The two monitors touch at x = 1920, and the second
// has scale 2, so there the window counts as 720 wide and the margin as 48.
const MonitorArea kLeft{0, 0, 1920, 1080, 1};
const MonitorArea kRight{1920, 0, 2560, 1440, 2};

// The edge rows, traced: x = 5000 lies past the right monitor's edge at 4480, so the corner is
// 4480 - 768 = 3712. On the narrow monitor 100 + 300 - 384 = 16 would lie left of it, so x is held
// at 100. A scale that is not a number counts as 0, which removes both width and margin and gives
// 800, 0. For the far-out position, 2147483600 + 360 exceeds the 32-bit limit of 2147483647 and
// must not wrap round to a value that seems to be on screen.
INSTANTIATE_TEST_SUITE_P(
    Table,
    MiniTimerPlacement,
    ::testing::Values(PlaceCase{"RememberedOnSecondMonitor",
                                StoredWindowPosition{2000, 100},
                                {kLeft, kRight},
                                kLeft,
                                StoredWindowPosition{2000, 100}},
                      PlaceCase{"UpTo80LeftAnd40AboveStillAccepted",
                                StoredWindowPosition{-80, -40},
                                {kLeft},
                                kLeft,
                                StoredWindowPosition{-80, -40}},
                      PlaceCase{"81LeftFallsBack",
                                StoredWindowPosition{-81, 0},
                                {kLeft},
                                kLeft,
                                StoredWindowPosition{1920 - 360 - 24, 24}},
                      PlaceCase{"41AboveFallsBack",
                                StoredWindowPosition{0, -41},
                                {kLeft},
                                kLeft,
                                StoredWindowPosition{1536, 24}},
                      PlaceCase{"UnpluggedMonitorFallsBackToPrimaryScaled",
                                StoredWindowPosition{5000, 100},
                                {kLeft, kRight},
                                kRight,
                                StoredWindowPosition{1920 + 2560 - 720 - 48, 48}},
                      PlaceCase{"NoPrimaryTakesTheFirst",
                                std::nullopt,
                                {kRight, kLeft},
                                std::nullopt,
                                StoredWindowPosition{1920 + 2560 - 720 - 48, 48}},
                      PlaceCase{"NarrowMonitorKeepsTheLeftEdge",
                                std::nullopt,
                                {MonitorArea{100, 50, 300, 200, 1}},
                                std::nullopt,
                                StoredWindowPosition{100, 74}},
                      PlaceCase{"NotANumberScaleCountsAsZero",
                                std::nullopt,
                                {MonitorArea{0, 0, 800, 600, NAN}},
                                std::nullopt,
                                StoredWindowPosition{800, 0}},
                      PlaceCase{"NoMonitorLeavesItAlone",
                                StoredWindowPosition{10, 10},
                                {},
                                std::nullopt,
                                std::nullopt},
                      PlaceCase{"FarOutPositionDoesNotWrap",
                                StoredWindowPosition{2147483600, 2147483600},
                                {kLeft},
                                kLeft,
                                StoredWindowPosition{1536, 24}}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaves out context, stage and deadlineAt on purpose of the check below, which expects them back
// as null. The owner is fixed as "user-1", and the owner-clearing test depends on that.
Json snapshotJson(bool authenticated, bool active, const std::string& sessionKey) {
  return Json{{"authenticated", authenticated},
              {"ownerId", "user-1"},
              {"sessionKey", sessionKey},
              {"active", active},
              {"running", active},
              {"canSkip", false},
              {"status", "FOCUS"},
              {"displaySeconds", 1500},
              {"capturedAt", 1765800000000.0},
              {"clockDirection", "down"},
              {"theme", "light"},
              {"language", "en"},
              {"labels",
               {{"idle", "Ready"},
                {"pause", "Pause"},
                {"resume", "Resume"},
                {"skip", "Skip"},
                {"hide", "Hide"}}}};
}

class MiniTimerTest : public ::testing::Test {
 protected:
  // The shell gets its main window and monitor first, and the core is built last, once the options
  // hold the temporary folder; that is why `core` is an optional.
  MiniTimerTest() {
    shell.addWindow("main");
    shell.monitorList = {kLeft};
    shell.primary = kLeft;
    HostOptions options;
    options.dataFolder = folder.path();
    core.emplace(shell, std::move(options));
  }

  CommandResult sync(const std::string& mode,
                     bool active,
                     const std::string& key,
                     bool authenticated = true,
                     bool onTop = true) {
    // The settings sit one level down, under "sync", as the command's single argument.
    return core->onCommand("sync_mini_timer",
                           {{"sync",
                             {{"mode", mode},
                              {"alwaysOnTop", onTop},
                              {"snapshot", snapshotJson(authenticated, active, key)}}}});
  }
  CommandResult call(const std::string& name, const Json& args = nullptr) {
    return core->onCommand(name, args);
  }
  bool shown() { return shell.windowVisible("mini-timer"); }
  // Copies the state out while the lock is held. The dereference needs a usable lock, so the
  // broken-lock test does not call this.
  MiniTimerState state() {
    return *core->state().miniTimer.with([](MiniTimerState& m) { return m; });
  }
  // The shell records every event in one list, tray commands included, so the states have to be
  // picked out by event name.
  std::vector<Json> emittedStates() const {
    std::vector<Json> out;
    for (const auto& e : shell.emitted) {
      if (e.event == "veltumo://mini-timer-state") {
        out.push_back(e.payload);
      }
    }
    return out;
  }

  // Members are destroyed in reverse order: the core goes first, while the shell it works on and
  // its data folder still exist.
  TempFolder folder;
  FakeShell shell;
  std::optional<HostCore> core;
};

TEST_F(MiniTimerTest, FocusModeShowsPerSessionAndAHandHideLastsForThatSession) {
  // Before the first sync there is no snapshot, and the answer is a successful null, not an error.
  EXPECT_TRUE(call("get_mini_timer_state")->is_null());

  ASSERT_TRUE(sync("focus", false, "user-1:1").ok());
  EXPECT_FALSE(shell.windowExists("mini-timer"));  // never created while not needed
  EXPECT_TRUE(emittedStates().empty());

  ASSERT_TRUE(sync("focus", true, "user-1:2").ok());
  ASSERT_TRUE(shown());
  const WindowSettings& created = shell.createdWindows.at("mini-timer");
  EXPECT_EQ(created.page, "index.html#mini-timer");
  EXPECT_EQ(created.title, "Veltumo Mini Timer");
  // Width and height, then the smallest and largest sizes. The 360 is the same width the placement
  // table counts with, so the two have to change together.
  EXPECT_EQ((std::vector<int>{created.width, created.height, created.minWidth, created.minHeight,
                              created.maxWidth, created.maxHeight}),
            (std::vector<int>{360, 110, 320, 100, 420, 130}));
  EXPECT_FALSE(created.decorated);
  EXPECT_FALSE(created.resizable);
  EXPECT_TRUE(created.skipTaskbar);
  EXPECT_TRUE(created.alwaysOnTop);
  // No position is remembered and the folder holds no position file, so this is the corner: 1920 -
  // 360 - 24 = 1536.
  EXPECT_EQ(shell.windows["mini-timer"].position, (StoredWindowPosition{1536, 24}));
  ASSERT_EQ(emittedStates().size(), 1u);
  // The snapshot goes out whole, its members in their written order.
  const Json sent = snapshotJson(true, true, "user-1:2");
  const Json emitted = emittedStates()[0];
  std::vector<std::string> order;
  for (const auto& [name, value] : emitted.items()) {
    order.push_back(name);
    // The three members the sent snapshot leaves out must still be present in the event, as null.
    EXPECT_EQ(value, sent.contains(name) ? sent[name] : Json(nullptr)) << name;
  }
  // An exact list, so a member that is added, dropped or moved in the snapshot has to be changed
  // here as well.
  EXPECT_EQ(order, (std::vector<std::string>{"authenticated", "ownerId", "sessionKey", "active",
                                             "running", "canSkip", "status", "context", "stage",
                                             "displaySeconds", "capturedAt", "deadlineAt",
                                             "clockDirection", "theme", "language", "labels"}));
  EXPECT_EQ((*call("get_mini_timer_state"))["sessionKey"], "user-1:2");

  // A manual hide records the current session key, "user-1:2". The next sync carries the same key
  // and stays hidden; the one after has "user-1:3", so the dismissal no longer applies.
  ASSERT_TRUE(call("hide_mini_timer", {{"manual", true}}).ok());
  EXPECT_FALSE(shown());
  ASSERT_TRUE(sync("focus", true, "user-1:2").ok());
  EXPECT_FALSE(shown());
  ASSERT_TRUE(sync("focus", true, "user-1:3").ok());
  EXPECT_TRUE(shown());
  EXPECT_EQ(shell.createdWindows.size(), 1u);  // shown again, not created again
}

TEST_F(MiniTimerTest, OffModeFollowsTheUsersShowAndHide) {
  ASSERT_TRUE(sync("off", true, "user-1:1").ok());
  EXPECT_FALSE(shown());
  // Leaves a request behind, which is what keeps the window up through the next sync although the
  // mode is still "off".
  ASSERT_TRUE(call("show_mini_timer").ok());
  EXPECT_TRUE(shown());
  EXPECT_TRUE(shell.windows["mini-timer"].focused);
  // The last argument turns on-top off; the window already exists, so the change must reach it
  // without a new window.
  ASSERT_TRUE(sync("off", true, "user-1:1", true, false).ok());
  EXPECT_TRUE(shown());
  EXPECT_FALSE(shell.windows["mini-timer"].alwaysOnTop);
  // A hide that is not manual drops the request but records no dismissal. With the request gone,
  // the following sync falls back to the mode and stays hidden.
  ASSERT_TRUE(call("hide_mini_timer", {{"manual", false}}).ok());
  EXPECT_FALSE(shown());
  EXPECT_FALSE(state().dismissedSessionKey);
  ASSERT_TRUE(sync("off", true, "user-1:1").ok());
  EXPECT_FALSE(shown());
}

TEST_F(MiniTimerTest, SigningOutHidesAndForgetsTheRequestAndTheDismissal) {
  ASSERT_TRUE(sync("always", true, "user-1:1").ok());
  ASSERT_TRUE(call("show_mini_timer").ok());
  ASSERT_TRUE(call("hide_mini_timer", {{"manual", true}}).ok());
  EXPECT_EQ(state().dismissedSessionKey, "user-1:1");

  // The session key is the same as before, so it is the sign-out and not a new session that clears
  // the dismissal.
  ASSERT_TRUE(sync("always", false, "user-1:1", /*authenticated=*/false).ok());
  EXPECT_FALSE(shown());
  EXPECT_FALSE(state().requested);
  EXPECT_FALSE(state().dismissedSessionKey);
  EXPECT_EQ(call("show_mini_timer").error(), "authenticated mini timer state unavailable");
  // The refused show must not leave a request behind, or a later sign-in would open the window
  // unasked.
  EXPECT_FALSE(state().requested);
}

TEST_F(MiniTimerTest, ClearingTheOwnerForgetsOnlyThatUsersSnapshot) {
  ASSERT_TRUE(sync("always", true, "user-1:1").ok());
  // The stored snapshot belongs to "user-1", so a clear for another user changes nothing.
  ASSERT_TRUE(call("clear_mini_timer_owner", {{"ownerId", "user-2"}}).ok());
  EXPECT_TRUE(shown());
  EXPECT_FALSE(call("get_mini_timer_state")->is_null());

  // With the matching owner the window is hidden and the snapshot dropped, so show is then refused
  // just as after signing out.
  ASSERT_TRUE(call("clear_mini_timer_owner", {{"ownerId", "user-1"}}).ok());
  EXPECT_FALSE(shown());
  EXPECT_TRUE(call("get_mini_timer_state")->is_null());
  EXPECT_FALSE(state().visible);
  EXPECT_EQ(call("show_mini_timer").error(), "authenticated mini timer state unavailable");
}

TEST_F(MiniTimerTest, ActionsGoBackToTheMainWindowAsTrayCommands) {
  for (const char* action : {"pause", "resume", "skip"}) {
    ASSERT_TRUE(call("dispatch_mini_timer_action", {{"action", action}}).ok());
    EXPECT_EQ(shell.emitted.back().event, "veltumo://tray-command");
    EXPECT_EQ(shell.emitted.back().payload, action);
  }
  // The match is exact, including case, and "hide" is refused here because hiding has its own
  // command.
  for (const char* action : {"hide", "PAUSE", ""}) {
    EXPECT_EQ(call("dispatch_mini_timer_action", {{"action", action}}).error(),
              "unsupported mini timer action");
  }
  // Three accepted actions gave three events, so the refused ones sent nothing.
  EXPECT_EQ(shell.emitted.size(), 3u);
}

TEST_F(MiniTimerTest, NewWindowGoesToTheRememberedSpotElseTheFilesAndHidingSavesIt) {
  // The core was already built by the fixture, so the file has to be read after construction for
  // this position to be used.
  std::ofstream(folder.path() / "mini-timer-position.json") << R"({"x":300,"y":400})";
  ASSERT_TRUE(sync("always", false, "user-1:1").ok());
  EXPECT_EQ(shell.windows["mini-timer"].position, (StoredWindowPosition{300, 400}));

  core->onWindowMoved("mini-timer", 700, 50);
  // onWindowMoved() tells only the core; the fake's own window is moved by hand so that both agree
  // when the hide saves the position.
  shell.windows["mini-timer"].position = StoredWindowPosition{700, 50};
  ASSERT_TRUE(call("hide_mini_timer", {{"manual", true}}).ok());
  EXPECT_EQ(readWholeFile(folder.path() / "mini-timer-position.json"), R"({"x":700,"y":50})");
}

TEST_F(MiniTimerTest, RememberedPositionWinsOverTheFile) {
  std::ofstream(folder.path() / "mini-timer-position.json") << R"({"x":300,"y":400})";
  // Set directly under the lock, standing in for an earlier move, so that the file and the state
  // disagree.
  core->state().miniTimer.with([](MiniTimerState& m) {
    m.rememberedPosition = StoredWindowPosition{10, 20};
  });
  ASSERT_TRUE(sync("always", false, "user-1:1").ok());
  EXPECT_EQ(shell.windows["mini-timer"].position, (StoredWindowPosition{10, 20}));
}

TEST_F(MiniTimerTest, WindowFailuresAreAnsweredAsTheirText) {
  // The shell's own text must come back unchanged as the command's error, with nothing put in
  // front of it.
  shell.failOperation("create");
  EXPECT_EQ(sync("always", true, "user-1:1").error(), "create failed");

  FakeShell other;
  // With the window already there, the sync has nothing to create and reaches the later steps,
  // whose failures are tested next. The fixture's shell cannot serve for this, as its create
  // fails.
  other.addWindow("mini-timer");
  other.failOperation("show");
  HostCore host(other, HostOptions{});
  const Json args = {
      {"sync",
       {{"mode", "always"}, {"alwaysOnTop", true}, {"snapshot", snapshotJson(true, true, "k")}}}};
  EXPECT_EQ(host.onCommand("sync_mini_timer", args).error(), "show failed");
  other.failOperation("ontop");
  EXPECT_EQ(host.onCommand("sync_mini_timer", args).error(), "ontop failed");
}

TEST_F(MiniTimerTest, UnusableLockIsNamedAndTheStateReadsAsNull) {
  // Stores a snapshot first, so the null read below comes from the lock and not from an empty
  // state.
  ASSERT_TRUE(sync("always", true, "user-1:1").ok());
  breakLock(core->state().miniTimer);
  EXPECT_EQ(sync("always", true, "user-1:1").error(), "mini timer state unavailable");
  // Reading the state hides the lock failure behind null, while the commands that change it report
  // the error by name.
  EXPECT_TRUE(call("get_mini_timer_state")->is_null());
  EXPECT_EQ(call("show_mini_timer").error(), "mini timer state unavailable");
  EXPECT_EQ(call("clear_mini_timer_owner", {{"ownerId", "user-1"}}).error(),
            "mini timer state unavailable");
}

}  // namespace
}  // namespace veltumo
