// The tray: its menu in three languages, refreshing it from the summary and the mini timer, and
// what its items and a click do.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/host_core.h"
#include "core/tray_menu.h"
#include "shell/fake/fake_shell.h"
#include "test_support.h"

namespace veltumo {
namespace {

using testing::breakLock;
using testing::TempFolder;

// The menu written as "id:label" ("-" for a separator, "!" before a disabled item).
std::vector<std::string> describe(const std::vector<TrayMenuItem>& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu) {
    // The + operators bind tighter than ?:, so the whole "!id:label" text is the else branch. A
    // disabled item quit labelled Quit gives "!quit:Quit", and a separator gives just "-".
    out.push_back(item.separator() ? "-" : (item.enabled ? "" : "!") + item.id + ":" + item.label);
  }
  return out;
}

// A row feeds buildTrayMenu directly, without a core or shell. The summary braces are filled in
// the order status, active, running, canSkip, language.
struct MenuCase {
  const char* name;
  TraySummary summary;
  bool miniVisible;
  bool miniCanShow;
  std::vector<std::string> menu;
};

class TrayMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(TrayMenu, ItemsOrderEnabledFlagsAndLabels) {
  const auto& c = GetParam();
  EXPECT_EQ(describe(buildTrayMenu(c.summary, c.miniVisible, c.miniCanShow)), c.menu);
}

// An active session adds pause or resume, picked by the running flag, and skip joins it only when
// canSkip is set too. The last row has running and canSkip but no active session, so neither item
// appears. Language codes match whole: "pt" is Portuguese, while "pt-BR" falls back to English.
INSTANTIATE_TEST_SUITE_P(
    Table,
    TrayMenu,
    ::testing::Values(
        MenuCase{"IdleAtStartUp",
                 idleTraySummary(),
                 false,
                 false,
                 {"!status:Veltumo \u2014 no active session", "-", "!show_mini:Show Mini Timer",
                  "-", "open:Open Veltumo", "quit:Quit"}},
        MenuCase{"RunningSpanishWithSkip",
                 {"FOCUS 24:50", true, true, true, "es"},
                 true,
                 true,
                 {"!status:FOCUS 24:50", "-", "pause:Pausar", "skip:Saltar etapa",
                  "hide_mini:Ocultar Mini Timer", "-", "open:Abrir Veltumo", "quit:Salir"}},
        MenuCase{"PausedPortugueseWithoutSkip",
                 {"PAUSED", true, false, false, "pt"},
                 false,
                 true,
                 {"!status:PAUSED", "-", "resume:Retomar", "show_mini:Mostrar Mini Timer", "-",
                  "open:Abrir Veltumo", "quit:Sair"}},
        MenuCase{"PortugueseSkip",
                 {"S", true, true, true, "pt"},
                 false,
                 false,
                 {"!status:S", "-", "pause:Pausar", "skip:Avan\u00e7ar etapa",
                  "!show_mini:Mostrar Mini Timer", "-", "open:Abrir Veltumo", "quit:Sair"}},
        MenuCase{"RegionalCodeIsEnglish",
                 {"S", true, false, true, "pt-BR"},
                 false,
                 true,
                 {"!status:S", "-", "resume:Resume", "skip:Skip phase", "show_mini:Show Mini Timer",
                  "-", "open:Open Veltumo", "quit:Quit"}},
        MenuCase{"SkipNeedsAnActiveSession",
                 {"S", false, true, true, "en"},
                 false,
                 true,
                 {"!status:S", "-", "show_mini:Show Mini Timer", "-", "open:Open Veltumo",
                  "quit:Quit"}}),
    [](const auto& info) { return std::string(info.param.name); });

// canSkip is fixed to true here, so whether skip shows up in the menu depends on the active flag
// alone.
Json summaryArgs(const std::string& status, bool active, bool running, const std::string& lang) {
  return Json{{"summary",
               {{"status", status},
                {"active", active},
                {"running", running},
                {"canSkip", true},
                {"language", lang}}}};
}


// The constructor leaves startUp to each test, because one needs a core without a tray and another
// needs creating the tray to fail. The core is declared last, so it is destroyed before the shell
// and the folder it works with.
class TrayTest : public ::testing::Test {
 protected:
  TrayTest() {
    shell.addWindow("main");
    HostOptions options;
    options.dataFolder = folder.path();
    core.emplace(shell, std::move(options));
  }
  CommandResult call(const std::string& name, const Json& args = nullptr) {
    return core->onCommand(name, args);
  }
  // The mini timer item is the fourth from the end.
  std::string miniItem() {
    // Needs a tray, so startUp must have succeeded first. Counting from the end works with and
    // without a session: the tail is the mini timer item, a separator, open and quit. In the idle
    // menu of six entries this reads index 2.
    const auto menu = describe(shell.tray->menu);
    return menu.at(menu.size() - 4);
  }

  TempFolder folder;
  FakeShell shell;
  std::optional<HostCore> core;
};

TEST_F(TrayTest, StartUpCreatesTheIdleTrayAndASummaryRebuildsMenuAndTooltip) {
  ASSERT_TRUE(core->startUp().ok());
  ASSERT_TRUE(shell.tray);
  EXPECT_EQ(shell.tray->tooltip, "Veltumo \u2014 no active session");
  EXPECT_EQ(shell.tray->menu, buildTrayMenu(idleTraySummary(), false, false));

  // The language travels with the summary, so one command changes the tooltip and the menu's
  // language together. Index 2 is the first entry after the status line and its separator.
  ASSERT_TRUE(call("update_tray_summary", summaryArgs("FOCUS 24:50", true, true, "es")).ok());
  EXPECT_EQ(shell.tray->tooltip, "FOCUS 24:50");
  EXPECT_EQ(describe(shell.tray->menu)[2], "pause:Pausar");
}

// Syncing with mode "off" delivers the signed-in snapshot without showing the window, which is
// enough to enable the item. The later show and hide clicks must rebuild the tray by themselves,
// since no summary is sent in this test.
TEST_F(TrayTest, MiniTimerItemFollowsTheMiniTimer) {
  ASSERT_TRUE(core->startUp().ok());
  EXPECT_EQ(miniItem(), "!show_mini:Show Mini Timer");
  ASSERT_TRUE(call("sync_mini_timer", testing::signedInSyncArgs("off")).ok());
  EXPECT_EQ(miniItem(), "show_mini:Show Mini Timer");
  core->onTrayMenuItem("show_mini");
  EXPECT_TRUE(shell.windowVisible("mini-timer"));
  EXPECT_EQ(miniItem(), "hide_mini:Hide Mini Timer");
  core->onTrayMenuItem("hide_mini");
  EXPECT_FALSE(shell.windowVisible("mini-timer"));
  EXPECT_EQ(miniItem(), "show_mini:Show Mini Timer");
}

// The failures are stacked to show which one is met first. A broken mini timer state is reported
// instead of the platform's tray error, and a broken tray state is reported ahead of the mini
// timer, which is already broken by then.
TEST_F(TrayTest, SummaryErrorsNameWhatIsMissing) {
  EXPECT_EQ(call("update_tray_summary", summaryArgs("S", false, false, "en")).error(),
            "tray unavailable");
  ASSERT_TRUE(core->startUp().ok());
  shell.failOperation("tray");
  EXPECT_EQ(call("update_tray_summary", summaryArgs("S", false, false, "en")).error(),
            "tray failed");
  breakLock(core->state().miniTimer);
  EXPECT_EQ(call("update_tray_summary", summaryArgs("S", false, false, "en")).error(),
            "mini timer state unavailable");
  breakLock(core->state().tray);
  EXPECT_EQ(call("update_tray_summary", summaryArgs("S", false, false, "en")).error(),
            "tray state unavailable");
}

TEST_F(TrayTest, StartUpFailsWhenTheTrayCannotBeCreated) {
  shell.failOperation("tray");
  EXPECT_EQ(core->startUp().error(), "tray failed");
}

TEST_F(TrayTest, MenuItemsAndClicks) {
  ASSERT_TRUE(core->startUp().ok());
  // A default window replaces the one from the fixture, so the visible and focused flags checked
  // below can come only from the clicks in this test.
  shell.windows["main"] = FakeShell::Window{};
  // These three items do not act on a session in the host. Each is passed on as an event whose
  // payload is the item's id.
  for (const char* item : {"pause", "resume", "skip"}) {
    core->onTrayMenuItem(item);
    EXPECT_EQ(shell.emitted.back().event, "veltumo://tray-command");
    EXPECT_EQ(shell.emitted.back().payload, item);
  }
  // The count is taken after the three forwarded commands, so an event from the disabled status
  // line, an unknown id or show_mini would raise it.
  const auto emittedBefore = shell.emitted.size();
  core->onTrayMenuItem("status");
  core->onTrayMenuItem("nonsense");
  core->onTrayMenuItem("show_mini");  // no signed-in snapshot yet: nothing happens
  EXPECT_EQ(shell.emitted.size(), emittedBefore);
  EXPECT_FALSE(shell.windows["main"].visible);
  EXPECT_FALSE(shell.windowExists("mini-timer"));

  core->onTrayActivated();
  EXPECT_TRUE(shell.windows["main"].visible);
  EXPECT_TRUE(shell.windows["main"].focused);
  // The tray click has just shown the window, so it is reset again. Otherwise the check after
  // "open" would pass even if the item did nothing.
  shell.windows["main"] = FakeShell::Window{};
  core->onTrayMenuItem("open");
  EXPECT_TRUE(shell.windows["main"].visible);

  // Quit sets the quitting flag as well as ending the process with code 0.
  core->onTrayMenuItem("quit");
  EXPECT_TRUE(core->state().quitting);
  EXPECT_EQ(shell.exitCode, 0);
}

}  // namespace
}  // namespace veltumo
