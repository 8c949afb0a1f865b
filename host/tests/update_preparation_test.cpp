// Before an update the host lets go of the mini timer, the shortcuts, the tray icon and the
// taskbar bar and stops keeping the main window open; after a failed install it takes them back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
  // The process ends with the window, though the hidden mini timer window still exists.
  EXPECT_EQ(core->onCloseRequested("main"), CloseDecision::kClose);
  EXPECT_TRUE(shell.windowExists("mini-timer"));
  EXPECT_EQ(shell.exitCode, 0);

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

// A shell whose next registration waits, once armed, until it is let go: a shortcut change
// held in flight (as while the desktop asks the user).
class GatedShell : public FakeShell {
 public:
  void arm() {
    std::lock_guard<std::mutex> hold(mutex_);
    armed_ = true;
    entered_ = false;
  }
  void waitUntilHeld() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return entered_; });
  }
  void letGo() {
    std::lock_guard<std::mutex> hold(mutex_);
    armed_ = false;
    changed_.notify_all();
  }
  Status registerHotkeys(const std::vector<Hotkey>& hotkeys) override {
    {
      std::unique_lock<std::mutex> hold(mutex_);
      entered_ = true;
      changed_.notify_all();
      changed_.wait(hold, [this] { return !armed_; });
    }
    return FakeShell::registerHotkeys(hotkeys);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool entered_ = false;
};

TEST(UpdatePreparationWithAShortcutChangeInFlight, PrepareWaitsForItAndRestoreDoesNot) {
  TempFolder folder;
  GatedShell shell;
  shell.addWindow("main");
  HostOptions options;
  options.dataFolder = folder.path();
  HostCore core(shell, std::move(options));
  ASSERT_TRUE(core.startUp().ok());
  const Json changed = {{"shortcuts",
                         {{"toggleTimer", "Ctrl+Shift+Space"},
                          {"openVeltumo", "Super+O"},
                          {"toggleMiniTimer", "Alt+F9"}}}};
  const auto changeOnWorker = [&] {
    shell.arm();
    std::thread change(
        [&] { EXPECT_TRUE(core.onCommand("configure_global_shortcuts", changed).ok()); });
    shell.waitUntilHeld();
    return change;
  };

  // The release before an update comes after the change, so nothing stays registered.
  std::thread change = changeOnWorker();
  std::atomic<bool> prepared = false;
  std::thread prepare([&] {
    EXPECT_TRUE(core.onCommand("prepare_for_update", nullptr).ok());
    prepared = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(prepared) << "the release must wait for the change in flight";
  shell.letGo();
  change.join();
  prepare.join();
  EXPECT_EQ(shell.hotkeyCalls.back(), "unregister");
  EXPECT_TRUE(shell.registeredHotkeys.empty());

  // Restoring on the UI thread does not wait for a change in flight (it may be waiting for that
  // thread); the change leaves the applied bindings registered.
  change = changeOnWorker();
  const std::size_t callsBefore = shell.hotkeyCalls.size();
  EXPECT_TRUE(core.onCommand("restore_after_update_failure", nullptr).ok());
  EXPECT_EQ(shell.hotkeyCalls.size(), callsBefore);
  shell.letGo();
  change.join();
  EXPECT_EQ(shell.registeredHotkeys,
            (std::vector<std::string>{"ctrl+shift+space", "super+o", "alt+F9"}));
  const auto error = core.state().shortcuts.with([](ShortcutState& state) { return state.error; });
  ASSERT_TRUE(error);
  EXPECT_FALSE(*error);
}

}  // namespace
}  // namespace veltumo
