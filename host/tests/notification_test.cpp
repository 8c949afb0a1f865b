// "send_clickable_notification" answers at once; a click brings the main window forward.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/host_core.h"
#include "shell/fake/fake_shell.h"

namespace veltumo {
namespace {

TEST(ClickableNotification, IsHandedToTheShellAndAClickShowsTheHiddenMainWindow) {
  FakeShell shell;
  shell.addWindow("main");
  HostCore host(shell, HostOptions{});
  const auto answer = host.onCommand("send_clickable_notification",
                                     {{"title", "Focus done"}, {"body", "Time for a break"}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer->is_null());
  EXPECT_EQ(shell.notifications,
            (std::vector<std::pair<std::string, std::string>>{{"Focus done", "Time for a break"}}));
  EXPECT_FALSE(shell.windows["main"].visible);

  host.onNotificationClicked();
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"unminimize main", "show main", "focus main"}));
}

}  // namespace
}  // namespace veltumo
