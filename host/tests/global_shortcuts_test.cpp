// Accelerators, the registration of the three global shortcuts with its rollback, and what a
// pressed shortcut does.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/accelerator.h"
#include "core/file_io.h"
#include "core/host_core.h"
#include "shell/fake/fake_shell.h"
#include "test_support.h"

namespace veltumo {
namespace {

using testing::breakLock;
using testing::TempFolder;

// Follows global shortcuts from their text to their effect. Accelerator strings are parsed to
// normalized hotkey ids, three bindings are checked as a set, the set is registered with the fake
// shell, and a press is looked up by its id. The registration tests compare the shell's recorded
// calls, the shortcut state and the saved file, which together show whether a refused set left the
// earlier one in force. The core does not exist until host() has built it, so the fixture's tests
// call that before anything that uses the core.
struct AcceleratorCase {
  const char* text;
  const char* idOrError;
  bool accepted;
};

class Accelerators : public ::testing::TestWithParam<AcceleratorCase> {};

TEST_P(Accelerators, ParseToOneHotkeyIdOrAMessage) {
  const auto& c = GetParam();
  const auto hotkey = parseAccelerator(c.text);
  // Stops the case on a mismatch, because the next line reads the id of a success or the error of
  // a failure and must not take the wrong one.
  ASSERT_EQ(hotkey.ok(), c.accepted) << c.text;
  EXPECT_EQ(c.accepted ? hotkey->id() : hotkey.error(), c.idOrError);
}

// The id does not depend on how the text was typed: ctrl comes before alt, CommandOrControl
// becomes ctrl, Meta becomes super, letters turn lower case and f1 turns into F1. Some keys change
// name, such as ArrowLeft to Left and PageDown to Next. F24 is accepted while F0 and F25 are
// unknown keys. Errors quote the whole accelerator as written, then say what is wrong with it.
INSTANTIATE_TEST_SUITE_P(
    Table,
    Accelerators,
    ::testing::Values(
        AcceleratorCase{"Ctrl+Alt+Space", "ctrl+alt+space", true},
        AcceleratorCase{"alt+CTRL+space", "ctrl+alt+space", true},
        AcceleratorCase{"CommandOrControl+Shift+m", "ctrl+shift+m", true},
        AcceleratorCase{"Super+F24", "super+F24", true},
        AcceleratorCase{"Ctrl+f1", "ctrl+F1", true},
        AcceleratorCase{"Ctrl+Alt+ArrowLeft", "ctrl+alt+Left", true},
        AcceleratorCase{"Shift+Meta+9", "shift+super+9", true},
        AcceleratorCase{"Ctrl+PageDown", "ctrl+Next", true},
        AcceleratorCase{"Ctrl+F25", "invalid accelerator \"Ctrl+F25\": unknown key \"F25\"", false},
        AcceleratorCase{"Ctrl+F0", "invalid accelerator \"Ctrl+F0\": unknown key \"F0\"", false},
        AcceleratorCase{"Ctrl+Hyper", "invalid accelerator \"Ctrl+Hyper\": unknown key \"Hyper\"",
                        false},
        AcceleratorCase{"Ctrl+A+B", "invalid accelerator \"Ctrl+A+B\": more than one key", false},
        AcceleratorCase{"Ctrl+", "invalid accelerator \"Ctrl+\": empty part", false},
        AcceleratorCase{"Ctrl+Alt", "invalid accelerator \"Ctrl+Alt\": no key", false}));

// The bindings are given in the order toggleTimer, openVeltumo, toggleMiniTimer, which is also the
// order in which they are checked.
struct BindingsCase {
  const char* name;
  DesktopShortcutBindings bindings;
  const char* error;  // nullptr: accepted
};

class ShortcutBindings : public ::testing::TestWithParam<BindingsCase> {};

TEST_P(ShortcutBindings, FirstFailureInActionOrderIsTheAnswer) {
  const auto& c = GetParam();
  const auto parsed = parseShortcutBindings(c.bindings);
  if (c.error == nullptr) {
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_EQ(parsed->size(), 3u);
    // The result keeps the action order, so the mini timer comes last.
    EXPECT_EQ((*parsed)[2].action, "toggle-mini-timer");
  } else {
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.error);
  }
}

// A binding first needs a modifier word of its own, so Ctrlx+M fails there, while Ctrl+ passes and
// is refused by the parser for its empty part. Both checks finish for one binding before the next
// is looked at: Ctrl+Alt+Nope wins over the later Space. An empty binding gives a message that
// starts with the colon, as there is no text to quote. Duplicates are compared as hotkeys, not as
// text: Ctrl+Alt+M and alt+ctrl+m are both ctrl+alt+m. The names become parts of test names, so
// they must stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table,
    ShortcutBindings,
    ::testing::Values(BindingsCase{"Defaults", {}, nullptr},
                      BindingsCase{"KeyAlone",
                                   {"Space", "Ctrl+Alt+S", "Ctrl+Alt+M"},
                                   "Space: use at least one modifier and one key"},
                      BindingsCase{"Empty",
                                   {"Ctrl+Alt+Space", "", "Ctrl+Alt+M"},
                                   ": use at least one modifier and one key"},
                      BindingsCase{"ModifierWordMustStandAlone",
                                   {"Ctrl+Alt+Space", "Ctrl+Alt+S", "Ctrlx+M"},
                                   "Ctrlx+M: use at least one modifier and one key"},
                      BindingsCase{"ModifierWithoutKeyReachesTheParser",
                                   {"Ctrl+", "Ctrl+Alt+S", "Ctrl+Alt+M"},
                                   "invalid accelerator \"Ctrl+\": empty part"},
                      BindingsCase{"SameText",
                                   {"Ctrl+Alt+S", "Ctrl+Alt+S", "Ctrl+Alt+M"},
                                   "Each Veltumo action must use a different global shortcut"},
                      BindingsCase{"SameHotkeyInOtherCaseAndOrder",
                                   {"Ctrl+Alt+Space", "Ctrl+Alt+M", "alt+ctrl+m"},
                                   "Each Veltumo action must use a different global shortcut"},
                      BindingsCase{"EarlierFailureWins",
                                   {"Ctrl+Alt+Nope", "Space", "Ctrl+Alt+M"},
                                   "invalid accelerator \"Ctrl+Alt+Nope\": unknown key \"Nope\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the full arguments of configure_global_shortcuts, including the outer shortcuts member.
// All three parameters are strings, so swapping two of them still compiles.
Json bindingsJson(const std::string& toggleTimer,
                  const std::string& openVeltumo,
                  const std::string& toggleMiniTimer) {
  return Json{{"shortcuts",
               {{"toggleTimer", toggleTimer},
                {"openVeltumo", openVeltumo},
                {"toggleMiniTimer", toggleMiniTimer}}}};
}

class GlobalShortcutsTest : public ::testing::Test {
 protected:
  GlobalShortcutsTest() { shell.addWindow("main"); }

  // Builds a fresh core without starting it, so no hotkey is registered yet. A second call would
  // replace the core and lose its state. Files that startUp should load have to be written before
  // startUp runs.
  HostCore& host() {
    HostOptions options;
    options.dataFolder = folder.path();
    core.emplace(shell, std::move(options));
    return *core;
  }
  // Needs host() first, since it uses the optional core without checking it.
  CommandResult configure(const Json& args) {
    return core->onCommand("configure_global_shortcuts", args);
  }
  // Copies the state out, so the expectations work on a snapshot. The result is dereferenced
  // unchecked, so do not call it after breaking the shortcuts lock.
  ShortcutState shortcuts() {
    return *core->state().shortcuts.with([](ShortcutState& s) { return s; });
  }
  std::optional<std::string> preferencesFile() {
    return readWholeFile(folder.path() / "desktop-preferences.json");
  }

  // The core is declared last so that it is destroyed before the shell and the folder it works
  // with.
  TempFolder folder;
  FakeShell shell;
  std::optional<HostCore> core;
};

TEST_F(GlobalShortcutsTest, StartUpRegistersTheStoredBindingsWithoutWritingThem) {
  std::ofstream(folder.path() / "desktop-preferences.json")
      << R"({"shortcuts":{"toggleTimer":"Ctrl+Shift+T","openVeltumo":"Ctrl+Alt+S",)"
         R"("toggleMiniTimer":"Ctrl+Alt+M"}} )";
  // The file leaves out startMinimized and ends in a space, so writing it again in the core's own
  // form would change the text and fail the last check.
  const auto before = preferencesFile();
  ASSERT_TRUE(host().startUp().ok());
  EXPECT_EQ(shell.registeredHotkeys,
            (std::vector<std::string>{"ctrl+shift+t", "ctrl+alt+s", "ctrl+alt+m"}));
  // The lookup table is keyed by the normalized id, while the applied bindings keep the text as
  // the user wrote it.
  EXPECT_EQ(shortcuts().hotkeys.at("ctrl+shift+t"), "toggle-timer");
  EXPECT_EQ(shortcuts().appliedBindings.toggleTimer, "Ctrl+Shift+T");
  EXPECT_EQ(preferencesFile(), before);
}

TEST_F(GlobalShortcutsTest, StartUpFailureIsKeptForTheSettingsAndStartUpGoesOn) {
  std::ofstream(folder.path() / "desktop-preferences.json")
      << R"({"shortcuts":{"toggleTimer":"Ctrl+Alt+Space","openVeltumo":"Ctrl+Shift+O",)"
         R"("toggleMiniTimer":"Ctrl+Alt+M"}})";
  // Taken hotkeys are given as ids, but the message below names the shortcut as it stands in the
  // preferences.
  shell.takenHotkeys = {"ctrl+shift+o"};
  // A shortcut that cannot be had does not fail the start: the main window is still shown and the
  // message waits in the shortcut state.
  ASSERT_TRUE(host().startUp().ok());
  EXPECT_TRUE(shell.windows["main"].visible);
  EXPECT_EQ(shortcuts().error, "Ctrl+Shift+O is held by another program");
  // The applied set (the defaults) is held again, but no hotkey acts before a later success.
  EXPECT_EQ(shell.registeredHotkeys,
            (std::vector<std::string>{"ctrl+alt+space", "ctrl+alt+s", "ctrl+alt+m"}));
  EXPECT_TRUE(shortcuts().hotkeys.empty());
  // The stored preferences keep what the file says.
  EXPECT_EQ(*core->state().preferences.with([](auto& p) { return p.shortcuts.openVeltumo; }),
            "Ctrl+Shift+O");
}

TEST_F(GlobalShortcutsTest, ANewSetIsRegisteredInOneRequestStoredAndSaved) {
  host();
  // Plants an old message, to show that a success clears it.
  core->state().shortcuts.with([](ShortcutState& s) { s.error = "old failure"; });
  ASSERT_TRUE(configure(bindingsJson("Ctrl+Shift+Space", "Super+O", "Alt+F9")).ok());
  // The old set is released first, then all three new hotkeys go out in one request, so the set is
  // taken or refused as a whole.
  EXPECT_EQ(shell.hotkeyCalls,
            (std::vector<std::string>{"unregister", "register ctrl+shift+space super+o alt+F9"}));
  EXPECT_EQ(shortcuts().hotkeys,
            (std::map<std::string, std::string>{{"ctrl+shift+space", "toggle-timer"},
                                                {"super+o", "open-veltumo"},
                                                {"alt+F9", "toggle-mini-timer"}}));
  EXPECT_FALSE(shortcuts().error);
  // The command writes the complete preferences, which is why startMinimized appears with its
  // default.
  EXPECT_EQ(preferencesFile(),
            R"({"startMinimized":false,"shortcuts":{"toggleTimer":"Ctrl+Shift+Space",)"
            R"("openVeltumo":"Super+O","toggleMiniTimer":"Alt+F9"}})");
}

TEST_F(GlobalShortcutsTest, ARefusedSetRestoresThePreviousOneAndKeepsTheMessage) {
  host();
  // A first success is needed so that there is an applied set to go back to and a saved file to
  // compare with.
  ASSERT_TRUE(configure(bindingsJson("Ctrl+Alt+Space", "Ctrl+Alt+S", "Ctrl+Alt+M")).ok());
  const auto saved = preferencesFile();
  shell.takenHotkeys = {"ctrl+alt+o"};
  // Drops the calls of the first configuration, leaving only those of the refused one.
  shell.hotkeyCalls.clear();

  EXPECT_EQ(configure(bindingsJson("Ctrl+Alt+Space", "Ctrl+Alt+O", "Ctrl+Alt+M")).error(),
            "Ctrl+Alt+O is held by another program");
  // Going back is a full second round: release again, then register the earlier set. A refused
  // request is thus followed by another unregister before the old hotkeys are asked for.
  EXPECT_EQ(shell.hotkeyCalls, (std::vector<std::string>{
                                   "unregister", "register ctrl+alt+space ctrl+alt+o ctrl+alt+m",
                                   "unregister", "register ctrl+alt+space ctrl+alt+s ctrl+alt+m"}));
  EXPECT_EQ(shell.registeredHotkeys,
            (std::vector<std::string>{"ctrl+alt+space", "ctrl+alt+s", "ctrl+alt+m"}));
  EXPECT_EQ(shortcuts().error, "Ctrl+Alt+O is held by another program");
  EXPECT_EQ(shortcuts().appliedBindings.openVeltumo, "Ctrl+Alt+S");
  EXPECT_EQ(shortcuts().hotkeys.count("ctrl+alt+o"), 0u);
  // The file is untouched, because a set is saved only after the shell has accepted it.
  EXPECT_EQ(preferencesFile(), saved);
}

TEST_F(GlobalShortcutsTest, PlatformFailuresAreAnsweredAsTheirText) {
  host();
  // The failure stays in force for later calls, so the attempt to restore fails too and the answer
  // carries both texts.
  shell.failOperation("register");
  EXPECT_EQ(configure(bindingsJson("Ctrl+Alt+Space", "Ctrl+Alt+S", "Ctrl+Alt+M")).error(),
            "register failed; previous shortcuts could not be restored: register failed");

  // A second shell is used because the first one keeps failing register. Its core has no data
  // folder, which does not matter here: the command ends before anything is saved.
  FakeShell other;
  other.failOperation("unregister");
  HostCore second(other, HostOptions{});
  EXPECT_EQ(second
                .onCommand("configure_global_shortcuts",
                           bindingsJson("Ctrl+Alt+Space", "Ctrl+Alt+S", "Ctrl+Alt+M"))
                .error(),
            "unregister failed");
  // When the release fails nothing else is tried, neither the new set nor a restore, since the old
  // hotkeys were never given up.
  EXPECT_EQ(other.hotkeyCalls, (std::vector<std::string>{"unregister"}));
}

TEST_F(GlobalShortcutsTest, RefusalsBeforeThePlatformChangeNothing) {
  host();
  EXPECT_EQ(configure(bindingsJson("Space", "Ctrl+Alt+S", "Ctrl+Alt+M")).error(),
            "Space: use at least one modifier and one key");
  // The bindings in the next call are valid, so only the lock can stop it, and it must do so
  // before the shell is asked to release anything.
  breakLock(core->state().shortcuts);
  EXPECT_EQ(configure(bindingsJson("Ctrl+Alt+Space", "Ctrl+Alt+S", "Ctrl+Alt+M")).error(),
            "shortcut state unavailable");
  EXPECT_TRUE(shell.hotkeyCalls.empty());
}

TEST_F(GlobalShortcutsTest, SavingNeedsUsablePreferences) {
  host();
  // The shortcuts lock stays usable, so the answer has to come from the preferences.
  breakLock(core->state().preferences);
  EXPECT_EQ(configure(bindingsJson("Ctrl+Alt+Space", "Ctrl+Alt+S", "Ctrl+Alt+M")).error(),
            "desktop preferences unavailable");
}


TEST_F(GlobalShortcutsTest, PressedShortcutsActAndReleasesAndUnknownKeysDoNothing) {
  host();
  ASSERT_TRUE(core->startUp().ok());
  // startUp has shown the main window, so it is reset to a hidden one; otherwise the visibility
  // checks below would prove nothing.
  shell.windows["main"] = FakeShell::Window{};
  shell.emitted.clear();

  // First the release of a known hotkey, then the press of an id that was never registered.
  // Neither may emit anything.
  core->onHotkey("ctrl+alt+space", false);
  core->onHotkey("ctrl+alt+x", true);
  EXPECT_TRUE(shell.emitted.empty());
  core->onHotkey("ctrl+alt+space", true);
  ASSERT_EQ(shell.emitted.size(), 1u);
  // The host does not toggle the timer itself: it emits one event whose payload is the action's
  // name.
  EXPECT_EQ(shell.emitted[0].event, "veltumo://global-shortcut");
  EXPECT_EQ(shell.emitted[0].payload, "toggle-timer");

  // Toggling the timer leaves the window hidden, while the open shortcut next is handled by the
  // host and both shows and focuses it.
  EXPECT_FALSE(shell.windows["main"].visible);
  core->onHotkey("ctrl+alt+s", true);
  EXPECT_TRUE(shell.windows["main"].visible);
  EXPECT_TRUE(shell.windows["main"].focused);
}

TEST_F(GlobalShortcutsTest, MiniTimerToggleFallsBackToTheMainWindowBeforeSignIn) {
  host();
  ASSERT_TRUE(core->startUp().ok());
  shell.windows["main"] = FakeShell::Window{};

  // No sync has arrived yet, so there is no session to show and no mini timer window is created;
  // the main window appears instead.
  core->onHotkey("ctrl+alt+m", true);
  EXPECT_TRUE(shell.windows["main"].visible);
  EXPECT_FALSE(shell.windowExists("mini-timer"));

  // With a signed-in sync stored, the same hotkey now works on the mini timer: one press shows it,
  // the next hides it.
  ASSERT_TRUE(core->onCommand("sync_mini_timer", testing::signedInSyncArgs("off")).ok());
  core->onHotkey("ctrl+alt+m", true);
  EXPECT_TRUE(shell.windowVisible("mini-timer"));
  core->onHotkey("ctrl+alt+m", true);
  EXPECT_FALSE(shell.windowVisible("mini-timer"));
  // Hidden by the shortcut counts as hidden by hand for this session.
  EXPECT_EQ(core->state().miniTimer.with([](MiniTimerState& m) { return m.dismissedSessionKey; }),
            std::optional<std::string>("user-1:1"));
}

}  // namespace
}  // namespace veltumo
