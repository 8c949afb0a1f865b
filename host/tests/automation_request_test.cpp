#include "shell/gtk/automation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace veltumo {
namespace {

struct Case {
  std::vector<std::string> arguments;
  const char* allow;  // VELTUMO_ALLOW_AUTOMATION, or nullptr for unset
  bool granted;
  std::vector<std::string> left;
};

// The remote controller is let in only with both the argument and the environment's consent; the
// argument never reaches the rest of the start-up (deep links, --autostart).
TEST(AutomationRequest, NeedsTheArgumentAndTheEnvironment) {
  const std::vector<Case> cases = {
      {{}, "1", false, {}},
      {{"--autostart"}, "1", false, {"--autostart"}},
      {{"--automation"}, nullptr, false, {}},
      {{"--automation"}, "0", false, {}},
      {{"--automation"}, "yes", false, {}},
      {{"--automation", "veltumo://x"}, "1", true, {"veltumo://x"}},
  };
  for (const Case& c : cases) {
    if (c.allow != nullptr) {
      setenv("VELTUMO_ALLOW_AUTOMATION", c.allow, 1);
    } else {
      unsetenv("VELTUMO_ALLOW_AUTOMATION");
    }
    std::vector<std::string> arguments = c.arguments;
    EXPECT_EQ(takeAutomationRequest(arguments), c.granted) << (c.allow ? c.allow : "(unset)");
    EXPECT_EQ(arguments, c.left);
  }
  unsetenv("VELTUMO_ALLOW_AUTOMATION");
}

}  // namespace
}  // namespace veltumo
