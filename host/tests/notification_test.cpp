// "send_clickable_notification" answers at once; a click brings the main window forward. The
// permission query and request answer whether the desktop can show clickable notifications.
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

// Both services answer the shell's check, run off the UI thread, and take no arguments.
TEST(NotificationPermission, QueryAndRequestAnswerTheShellsCheckEachTime) {
  FakeShell shell;
  HostCore host(shell, HostOptions{});
  for (const char* command :
       {"is_notification_permission_granted", "request_notification_permission"}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(host.commandBlocks(command));
    for (const bool permitted : {true, false, true}) {
      shell.notificationsPermitted = permitted;
      const int checksBefore = shell.notificationPermissionChecks;
      const auto answer = host.onCommand(command, nullptr);
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_EQ(*answer, Json(permitted));
      EXPECT_EQ(shell.notificationPermissionChecks, checksBefore + 1);
    }
    EXPECT_TRUE(host.onCommand(command, Json{{"unused", 1}}).ok());
    const auto refused = host.onCommand(command, Json::array());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "invalid args for command \"" + std::string(command) +
                                   "\": arguments must be an object");
  }
  EXPECT_TRUE(shell.notifications.empty());
}

}  // namespace
}  // namespace veltumo
