// Start minimized, keep running in the tray and launch at log-in, through their commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/autostart_entry.h"
#include "core/file_io.h"
#include "core/host_core.h"
#include "shell/fake/fake_shell.h"
#include "test_support.h"

namespace veltumo {
namespace {

using testing::breakLock;
using testing::TempFolder;

// Drives the start-minimized, tray and launch-at-log-in settings through commands and checks both
// the answers and the files left on disk. The fixture gives a test its own temporary folder, a
// fake shell with a main window, and a core built on both. Its data and autostart paths are only
// named, not created, so a test can put a plain file in their place to make a write fail. Tests of
// unusable state break a lock inside the running core, and a separate table checks the text of the
// autostart Exec line without any core.
class DesktopPreferencesTest : public ::testing::Test {
 protected:
  DesktopPreferencesTest() {
    shell.addWindow("main");
    HostOptions options;
    options.dataFolder = folder.path() / "data";
    options.autostartFolder = folder.path() / "autostart";
    options.executablePath = "/opt/Veltumo/bin/veltumo";
    core.emplace(shell, std::move(options));
  }

  // Left-out arguments reach the core as a JSON null, the form used here for commands that take
  // none.
  CommandResult call(const std::string& name, const Json& args = nullptr) {
    return core->onCommand(name, args);
  }

  // The file name is spelled out instead of being asked of the core, so an entry written under
  // another name fails the tests.
  std::filesystem::path entryPath() const {
    return folder.path() / "autostart" / "com.veltumo.app.desktop";
  }

  // Members are destroyed in reverse order: the core goes first, then the shell it was built on,
  // then the folder. Keep the core last.
  TempFolder folder;
  FakeShell shell;
  std::optional<HostCore> core;
};

TEST_F(DesktopPreferencesTest, SystemSettingsReportStoredValuesAndTheAutostartEntry) {
  // startUp is not run, so the state is filled in directly instead of being loaded from a file.
  core->state().preferences.with([](DesktopNativePreferences& p) {
    p.startMinimized = true;
    p.shortcuts.toggleTimer = "Ctrl+Shift+T";
  });
  core->state().shortcuts.with([](ShortcutState& s) { s.error = "Ctrl+Shift+T is taken"; });

  auto settings = call("get_desktop_system_settings");
  ASSERT_TRUE(settings.ok()) << settings.error();
  // Only toggleTimer was changed, so the other two shortcuts come back as their defaults.
  // launchAtStartup is false because no entry has been written yet.
  EXPECT_EQ(*settings, Json::parse(R"({"launchAtStartup":false,"startMinimized":true,
      "shortcuts":{"toggleTimer":"Ctrl+Shift+T","openVeltumo":"Ctrl+Alt+S",
      "toggleMiniTimer":"Ctrl+Alt+M"},"shortcutError":"Ctrl+Shift+T is taken"})"));

  core->state().shortcuts.with([](ShortcutState& s) { s.error.reset(); });
  ASSERT_TRUE(call("set_launch_at_startup", {{"enabled", true}}).ok());
  settings = call("get_desktop_system_settings");
  EXPECT_EQ((*settings)["launchAtStartup"], true);
  EXPECT_TRUE((*settings)["shortcutError"].is_null());
}

TEST_F(DesktopPreferencesTest, SystemSettingsNameTheUnusableMemberOrTheAutostartFailure) {
  // The shortcuts lock stays broken when the preferences lock is broken too, so the second answer
  // also shows that the preferences are looked at first.
  breakLock(core->state().shortcuts);
  EXPECT_EQ(call("get_desktop_system_settings").error(), "shortcut state unavailable");
  breakLock(core->state().preferences);
  EXPECT_EQ(call("get_desktop_system_settings").error(), "desktop preferences unavailable");

  // Default options name no autostart folder, and the whole settings query fails rather than
  // reporting launchAtStartup as false.
  HostCore noFolder(shell, HostOptions{});
  const auto answer = noFolder.onCommand("get_desktop_system_settings", nullptr);
  ASSERT_FALSE(answer.ok());
  EXPECT_NE(answer.error().find("autostart"), std::string::npos);
}

TEST_F(DesktopPreferencesTest, LaunchAtStartupWritesAnEntryThatRunsTheExecutableWithAutostart) {
  const auto enabled = call("set_launch_at_startup", {{"enabled", true}});
  ASSERT_TRUE(enabled.ok()) << enabled.error();
  EXPECT_EQ(*enabled, true);
  const auto text = readWholeFile(entryPath());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[Desktop Entry]\n"), std::string::npos);
  // The newlines on both sides pin Exec as a complete line, with the path quoted and --autostart
  // outside the quotes.
  EXPECT_NE(text->find("\nExec=\"/opt/Veltumo/bin/veltumo\" --autostart\n"), std::string::npos);

  // Switched off by a desktop settings tool, then removed outside the application.
  std::ofstream(entryPath(), std::ios::app) << "Hidden=true\n";
  // The file still exists here, so the answer must come from its content: an entry with
  // Hidden=true counts as off.
  EXPECT_EQ(call("get_desktop_system_settings")->at("launchAtStartup"), false);
  EXPECT_EQ(*call("set_launch_at_startup", {{"enabled", true}}), true);
  std::filesystem::remove(entryPath());
  // After the removal the answer is false again, although the last command answered true: the file
  // decides, not a remembered value.
  EXPECT_EQ(call("get_desktop_system_settings")->at("launchAtStartup"), false);

  ASSERT_TRUE(call("set_launch_at_startup", {{"enabled", true}}).ok());
  EXPECT_EQ(*call("set_launch_at_startup", {{"enabled", false}}), false);
  EXPECT_FALSE(std::filesystem::exists(entryPath()));
  // Switching off with no entry left is not an error; it answers false like the first time.
  EXPECT_EQ(*call("set_launch_at_startup", {{"enabled", false}}), false);
}

TEST_F(DesktopPreferencesTest, LaunchAtStartupAnswersTheSystemTextWhenTheEntryCannotBeWritten) {
  // A regular file holds the folder's name, so the entry can be neither created nor written below
  // it.
  std::ofstream(folder.path() / "autostart") << "a file where the folder belongs";
  const auto answer = call("set_launch_at_startup", {{"enabled", true}});
  ASSERT_FALSE(answer.ok());
  EXPECT_NE(answer.error().find("autostart"), std::string::npos) << answer.error();
}

struct ExecCase {
  const char* path;
  const char* exec;  // nullptr: refused
};

class AutostartExecLine : public ::testing::TestWithParam<ExecCase> {};

TEST_P(AutostartExecLine, QuotesThePathAsOneArgument) {
  // The function is called directly, so refused paths can be tried without writing an entry.
  const auto line = autostartExecLine(GetParam().path);
  if (GetParam().exec == nullptr) {
    EXPECT_FALSE(line.ok());
  } else {
    ASSERT_TRUE(line.ok()) << line.error();
    EXPECT_EQ(*line, GetParam().exec);
  }
}

// Inside the quotes a dollar sign, backquote or double quote gets two backslashes, and one
// backslash becomes four: the quoting rule escapes it once and the desktop entry's string rule
// doubles the result. A percent sign is doubled, so 100%u becomes 100%%u and is not read as a
// field code. A space needs only the quotes. A line break, a relative path and an empty path are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Paths,
    AutostartExecLine,
    ::testing::Values(ExecCase{"/usr/bin/veltumo", R"("/usr/bin/veltumo" --autostart)"},
                      ExecCase{"/home/a b/veltumo", R"("/home/a b/veltumo" --autostart)"},
                      ExecCase{"/tmp/$(x)`y`\"z", R"("/tmp/\\$(x)\\`y\\`\\"z" --autostart)"},
                      ExecCase{"/tmp/back\\slash", R"("/tmp/back\\\\slash" --autostart)"},
                      ExecCase{"/tmp/100%u", R"("/tmp/100%%u" --autostart)"},
                      ExecCase{"/tmp/new\nline", nullptr},
                      ExecCase{"relative/veltumo", nullptr},
                      ExecCase{"", nullptr}));

TEST_F(DesktopPreferencesTest, StartMinimizedIsStoredAndWrittenWithTheShortcuts) {
  // Changed in memory only. Finding Super+O in the file afterwards shows that the command writes
  // the whole set of preferences, not just its own flag.
  core->state().preferences.with(
      [](DesktopNativePreferences& p) { p.shortcuts.openVeltumo = "Super+O"; });
  ASSERT_TRUE(call("set_start_minimized", {{"enabled", true}}).ok());
  EXPECT_EQ(readWholeFile(folder.path() / "data" / "desktop-preferences.json"),
            R"({"startMinimized":true,"shortcuts":{"toggleTimer":"Ctrl+Alt+Space",)"
            R"("openVeltumo":"Super+O","toggleMiniTimer":"Ctrl+Alt+M"}})");
  EXPECT_EQ(call("get_desktop_system_settings")->at("startMinimized"), true);
}

TEST_F(DesktopPreferencesTest, StartMinimizedFailures) {
  // The data folder's place is taken by a file: the write fails with the system's text and the
  // stored value stays as the file has it.
  std::ofstream(folder.path() / "data") << "not a folder";
  const auto failed = call("set_start_minimized", {{"enabled", true}});
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("could not"), std::string::npos) << failed.error();
  EXPECT_FALSE(*core->state().preferences.with([](auto& p) { return p.startMinimized; }));

  // A core without a data folder has no file to write to, which gets its own message instead of
  // the system's text.
  HostCore noFolder(shell, HostOptions{});
  EXPECT_EQ(noFolder.onCommand("set_start_minimized", {{"enabled", true}}).error(),
            "desktop preferences path unavailable");

  // The data path is still blocked by the file, yet the answer names the preferences, so the lock
  // is checked before a write is tried.
  breakLock(core->state().preferences);
  EXPECT_EQ(call("set_start_minimized", {{"enabled", false}}).error(),
            "desktop preferences unavailable");
}

TEST_F(DesktopPreferencesTest, SyncedKeepRunningInTrayDecidesWhatClosingTheMainWindowDoes) {
  const Json preferences = {{"keepRunningInTray", false},
                            {"miniTimerMode", "focus"},
                            {"miniTimerAlwaysOnTop", true},
                            {"language", "pt"}};
  ASSERT_TRUE(call("sync_desktop_preferences", {{"preferences", preferences}}).ok());
  EXPECT_FALSE(core->state().keepRunningInTray);
  // The close is refused even though the application ends: the core asks the shell to exit with
  // code 0 instead of letting the window close.
  EXPECT_EQ(core->onCloseRequested("main"), CloseDecision::kKeepOpen);
  EXPECT_EQ(shell.exitCode, 0);
}

}  // namespace
}  // namespace veltumo
