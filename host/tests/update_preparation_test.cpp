// Before an update the host lets go of the mini timer, the shortcuts, the tray icon and the
// taskbar bar and stops keeping the main window open; after a failed install it takes them back.
#include <gtest/gtest.h>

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


class UpdatePreparationTest : public ::testing::Test {
 protected:
  UpdatePreparationTest() {
    shell.addWindow("main");
    HostOptions options;
    options.dataFolder = folder.path();
    core.emplace(shell, std::move(options));
    EXPECT_TRUE(core->startUp().ok());
    EXPECT_TRUE(core->onCommand("sync_mini_timer", testing::signedInSyncArgs("always")).ok());
    EXPECT_TRUE(core->onCommand("sync_taskbar_progress",
                                {{"update", {{"state", "normal"}, {"progress", 40}}}})
                    .ok());
    shell.windows["mini-timer"].position = StoredWindowPosition{900, 30};
  }
  CommandResult call(const std::string& name) { return core->onCommand(name, nullptr); }

  TempFolder folder;
  FakeShell shell;
  std::optional<HostCore> core;
};

TEST_F(UpdatePreparationTest, PrepareReleasesEverythingAndRestoreBringsItBack) {
  ASSERT_TRUE(call("prepare_for_update").ok());
  EXPECT_FALSE(shell.windowVisible("mini-timer"));
  EXPECT_EQ(readWholeFile(folder.path() / "mini-timer-position.json"), R"({"x":900,"y":30})");
  EXPECT_TRUE(shell.registeredHotkeys.empty());
  EXPECT_FALSE(shell.tray->visible);
  EXPECT_EQ(shell.taskbar, TaskbarProgress{});
  EXPECT_EQ(core->onCloseRequested("main"), CloseDecision::kClose);

  ASSERT_TRUE(call("restore_after_update_failure").ok());
  EXPECT_TRUE(shell.tray->visible);
  EXPECT_EQ(shell.registeredHotkeys,
            (std::vector<std::string>{"ctrl+alt+space", "ctrl+alt+s", "ctrl+alt+m"}));
  EXPECT_TRUE(shell.windowVisible("mini-timer"));
  EXPECT_EQ(core->onCloseRequested("main"), CloseDecision::kKeepOpen);
  EXPECT_FALSE(shell.windows["main"].visible);  // hidden again, not closed
}

TEST_F(UpdatePreparationTest, PlatformFailuresAreAnswered) {
  shell.failOperation("unregister");
  EXPECT_EQ(call("prepare_for_update").error(), "unregister failed");
  EXPECT_FALSE(core->state().quitting);
  EXPECT_TRUE(shell.tray->visible);

  shell.failOperation("tray");
  EXPECT_EQ(call("restore_after_update_failure").error(), "tray failed");
}

TEST_F(UpdatePreparationTest, RestoreNeedsTheShortcutState) {
  breakLock(core->state().shortcuts);
  EXPECT_EQ(call("restore_after_update_failure").error(), "shortcut state unavailable");
}

}  // namespace
}  // namespace veltumo
