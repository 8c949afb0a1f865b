// "sync_taskbar_progress": the states, the percent limit, and a missing main window.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/host_core.h"
#include "core/taskbar_progress.h"
#include "shell/fake/fake_shell.h"

namespace veltumo {
namespace {

// One table row: the update to send and the bar that must result. An empty optional selects the
// refusal branch, which is not the same as TaskbarProgress{}, the accepted result of state "none".
struct TaskbarCase {
  const char* name;
  Json update;
  std::optional<TaskbarProgress> shown;  // empty: refused
};

class TaskbarProgressSync : public ::testing::TestWithParam<TaskbarCase> {};

TEST_P(TaskbarProgressSync, SetsTheStyleAndTheLimitedPercent) {
  const auto& c = GetParam();
  FakeShell shell;
  shell.addWindow("main");
  // The bar starts at 42 percent, a value no row expects, so an accepted update must really write
  // and a refused one must leave exactly this behind.
  shell.taskbar = TaskbarProgress{TaskbarStyle::kNormal, 42};
  HostCore host(shell, HostOptions{});
  const auto answer = host.onCommand("sync_taskbar_progress", {{"update", c.update}});
  if (c.shown) {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(shell.taskbar, c.shown);
  } else {
    EXPECT_EQ(answer.error(), "unsupported taskbar progress state");
    EXPECT_EQ(shell.taskbar, (TaskbarProgress{TaskbarStyle::kNormal, 42}));
  }
}

// Percents above 100 are cut to 100 and a missing one counts as 0. 4294967296 is 2^32, which would
// turn into 0 if it were narrowed to 32 bits before the limit. State "none" drops its percent of
// 50, and state names match by exact case.
INSTANTIATE_TEST_SUITE_P(
    Table,
    TaskbarProgressSync,
    ::testing::Values(
        TaskbarCase{"Normal",
                    {{"state", "normal"}, {"progress", 80}},
                    TaskbarProgress{TaskbarStyle::kNormal, 80}},
        TaskbarCase{"Paused",
                    {{"state", "paused"}, {"progress", 80}},
                    TaskbarProgress{TaskbarStyle::kPaused, 80}},
        TaskbarCase{"AboveHundredIsHundred",
                    {{"state", "normal"}, {"progress", 250}},
                    TaskbarProgress{TaskbarStyle::kNormal, 100}},
        TaskbarCase{"HugeIsHundred",
                    {{"state", "normal"}, {"progress", 4294967296ULL}},
                    TaskbarProgress{TaskbarStyle::kNormal, 100}},
        TaskbarCase{"NoPercentIsZero",
                    {{"state", "normal"}},
                    TaskbarProgress{TaskbarStyle::kNormal, 0}},
        TaskbarCase{"NoneRemovesIt", {{"state", "none"}, {"progress", 50}}, TaskbarProgress{}},
        TaskbarCase{"Indeterminate", {{"state", "indeterminate"}}, std::nullopt},
        TaskbarCase{"Error", {{"state", "error"}, {"progress", 10}}, std::nullopt},
        TaskbarCase{"CaseMatters", {{"state", "Normal"}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The window is looked up before the state is judged: with no main window even "bogus" answers ok
// and the bar stays unset. Once the window exists, a platform error comes back to the caller as
// its own text.
TEST(TaskbarProgressSyncWindow, WithoutAMainWindowNothingHappensAndPlatformErrorsAreAnswered) {
  FakeShell shell;
  HostCore host(shell, HostOptions{});
  EXPECT_TRUE(host.onCommand("sync_taskbar_progress", {{"update", {{"state", "bogus"}}}}).ok());
  EXPECT_FALSE(shell.taskbar);

  shell.addWindow("main");
  shell.failOperation("taskbar");
  EXPECT_EQ(host.onCommand("sync_taskbar_progress", {{"update", {{"state", "none"}}}}).error(),
            "taskbar failed");
}

}  // namespace
}  // namespace veltumo
