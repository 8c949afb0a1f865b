// The command bridge refuses missing or mistyped arguments before a handler runs, with one message
// naming the command and the field.
#include <gtest/gtest.h>

#include <string>

#include "core/command_args.h"
#include "core/desktop_records.h"
#include "core/host_core.h"
#include "shell/fake/fake_shell.h"

namespace veltumo {
namespace {

// The base of the sync_mini_timer cases: every member is present and valid, so a case that alters
// one member can be refused for that member alone. The .5 in capturedAt is exact in a double,
// which lets the round-trip test compare it for equality.
Json validSnapshot() {
  return Json::parse(R"({
    "authenticated": true, "ownerId": "user-1", "sessionKey": "user-1:3", "active": true,
    "running": true, "canSkip": true, "status": "FOCUS", "context": "Reading", "stage": "2/4",
    "displaySeconds": 1500, "capturedAt": 1765800000000.5, "deadlineAt": 1765801500000,
    "clockDirection": "down", "theme": "light", "language": "en",
    "labels": {"idle": "Ready", "pause": "Pause", "resume": "Continue", "skip": "Skip",
               "hide": "Hide"}})");
}

// Wraps a snapshot the way the command receives it. This nesting is why the refusals name paths
// such as "sync.snapshot.running".
Json syncWith(const Json& snapshot) {
  return Json{{"sync", {{"mode", "focus"}, {"alwaysOnTop", true}, {"snapshot", snapshot}}}};
}

// Reaches top-level members only; a case about a label edits the nested object itself. A misspelt
// name would erase nothing and leave the snapshot valid.
Json snapshotWithout(const std::string& member) {
  Json snapshot = validSnapshot();
  snapshot.erase(member);
  return snapshot;
}

// Replaces the member or adds it. Passing nullptr stores a JSON null, which the bridge tells apart
// from a missing member when the member is required.
Json snapshotWith(const std::string& member, const Json& value) {
  Json snapshot = validSnapshot();
  snapshot[member] = value;
  return snapshot;
}

// Null is itself a value under test, so "no progress member at all" needs another mark: a
// discarded Json, passed as kAbsent. taskbar(nullptr) therefore writes "progress": null, while
// taskbar(kAbsent) leaves only the state.
Json taskbar(const Json& progress) {
  Json update = {{"state", "normal"}};
  if (!progress.is_discarded()) {
    update["progress"] = progress;
  }
  return Json{{"update", update}};
}

// One command call and its expected outcome. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct Case {
  const char* name;
  std::string command;
  Json args;
  // Empty: the arguments are accepted.
  std::string refusal;
};

// Holds no state; it only ties the parameter type to the tests below.
class BridgeValidation : public ::testing::TestWithParam<Case> {};

// Sends each case through HostCore::onCommand rather than straight to the record reader, so
// finding the command, checking its arguments and wording the refusal are covered together. Shell
// and core are new for each case, so no case depends on what an earlier one stored.
TEST_P(BridgeValidation, AcceptsOrRefusesWithTheBridgeMessage) {
  const Case& c = GetParam();
  FakeShell shell;
  shell.addWindow("main");
  HostCore host(shell, HostOptions{});
  const CommandResult result = host.onCommand(c.command, c.args);
  if (c.refusal.empty()) {
    // Accepted: the handler ran. It may answer null, its own error or "not available yet",
    // never a bridge refusal.
    if (!result.ok()) {
      // rfind with position 0 matches only at the start of the text, so npos means the error does
      // not begin with this prefix. A handler's own error may still contain the words further on.
      EXPECT_EQ(result.error().rfind("invalid args for command", 0), std::string::npos)
          << result.error();
      EXPECT_EQ(result.error().rfind("unknown command", 0), std::string::npos) << result.error();
    }
    // This command has all it needs, because the fake shell was given a "main" window above; here
    // acceptance must also mean success.
    if (c.command == "show_main_window") {
      EXPECT_TRUE(result.ok()) << result.error();
    }
  } else {
    // Stops the case here if the command succeeded, since there would be no error text to compare.
    ASSERT_FALSE(result.ok());
    // The whole text is compared, so rewording a bridge message means changing the cases with it.
    EXPECT_EQ(result.error(), c.refusal);
  }
}

// Stands for a member that is left out; taskbar checks for it and never puts it into the
// arguments.
const Json kAbsent = Json::value_t::discarded;
const std::string kSync = "invalid args for command \"sync_mini_timer\": ";
const std::string kTaskbar = "invalid args for command \"sync_taskbar_progress\": ";

// The cases pin down where the bridge stops checking. Types are its business, ranges are not:
// progress 250 passes, while -5 and 12.5 are refused as no unsigned integer. The 250 comes from a
// C++ int and is stored as a signed number, so the check has to go by value, not by storage type.
// A required member set to null is reported as having the wrong type, not as missing. A command
// without arguments takes null or an object with unused members, but not a string.
INSTANTIATE_TEST_SUITE_P(
    Records,
    BridgeValidation,
    ::testing::Values(
        Case{"FullSnapshot", "sync_mini_timer", syncWith(validSnapshot()), ""},
        Case{"OptionalMembersAbsent", "sync_mini_timer", syncWith([] {
               // Leaves out all four optional members at once; the next case sets the same four to
               // null, and both must be accepted.
               Json s = validSnapshot();
               for (auto m : {"ownerId", "context", "stage", "deadlineAt"})
                 s.erase(m);
               return s;
             }()),
             ""},
        Case{"OptionalMembersNull", "sync_mini_timer", syncWith([] {
               Json s = validSnapshot();
               for (auto m : {"ownerId", "context", "stage", "deadlineAt"})
                 s[m] = nullptr;
               return s;
             }()),
             ""},
        Case{"IntegerAndFractionNumbers", "sync_mini_timer",
             syncWith(snapshotWith("displaySeconds", 12.25)), ""},
        Case{"SessionKeyMissing", "sync_mini_timer", syncWith(snapshotWithout("sessionKey")),
             kSync + "field \"sync.snapshot.sessionKey\" is missing"},
        Case{"RequiredMemberNull", "sync_mini_timer", syncWith(snapshotWith("running", nullptr)),
             kSync + "field \"sync.snapshot.running\" must be a boolean"},
        Case{"NumberAsText", "sync_mini_timer", syncWith(snapshotWith("displaySeconds", "12")),
             kSync + "field \"sync.snapshot.displaySeconds\" must be a number"},
        Case{"OptionalOfWrongType", "sync_mini_timer", syncWith(snapshotWith("ownerId", 7)),
             kSync + "field \"sync.snapshot.ownerId\" must be a string"},
        Case{"NestedLabelMissing", "sync_mini_timer", syncWith([] {
               // The erased member sits one level deeper, so the message must carry the full path
               // down to "labels.hide".
               Json s = validSnapshot();
               s["labels"].erase("hide");
               return s;
             }()),
             kSync + "field \"sync.snapshot.labels.hide\" is missing"},
        Case{"SnapshotNotAnObject", "sync_mini_timer", syncWith(Json::array()),
             kSync + "field \"sync.snapshot\" must be an object"},
        Case{"ArgumentMissing", "sync_mini_timer", Json::object(),
             kSync + "field \"sync\" is missing"},
        Case{"ArgumentsNotAnObject", "sync_mini_timer", Json::array({1}),
             kSync + "arguments must be an object"},
        Case{"ProgressAbsent", "sync_taskbar_progress", taskbar(kAbsent), ""},
        Case{"ProgressNull", "sync_taskbar_progress", taskbar(nullptr), ""},
        Case{"ProgressAboveHundred", "sync_taskbar_progress", taskbar(250), ""},
        Case{"ProgressNegative", "sync_taskbar_progress", taskbar(-5),
             kTaskbar + "field \"update.progress\" must be an unsigned integer"},
        Case{"ProgressFraction", "sync_taskbar_progress", taskbar(12.5),
             kTaskbar + "field \"update.progress\" must be an unsigned integer"},
        Case{"TaskbarStateMissing", "sync_taskbar_progress", Json{{"update", Json::object()}},
             kTaskbar + "field \"update.state\" is missing"},
        Case{"BooleanAsText", "hide_mini_timer", Json{{"manual", "true"}},
             "invalid args for command \"hide_mini_timer\": field \"manual\" must be a boolean"},
        Case{"TraySummary", "update_tray_summary",
             Json::parse(R"({"summary":{"status":"s","active":true,"running":false,
                             "canSkip":false,"language":"pt"}})"),
             ""},
        Case{"TraySummaryCanSkipMissing", "update_tray_summary",
             Json::parse(R"({"summary":{"status":"s","active":true,"running":false,
                             "language":"pt"}})"),
             "invalid args for command \"update_tray_summary\": field \"summary.canSkip\" is "
             "missing"},
        Case{"Preferences", "sync_desktop_preferences",
             Json::parse(R"({"preferences":{"keepRunningInTray":false,"miniTimerMode":"off",
                             "miniTimerAlwaysOnTop":true,"language":"es"}})"),
             ""},
        Case{
            "ShortcutsPartial", "configure_global_shortcuts",
            Json::parse(R"({"shortcuts":{"toggleTimer":"Ctrl+Alt+T","openVeltumo":"Ctrl+Alt+O"}})"),
            "invalid args for command \"configure_global_shortcuts\": field "
            "\"shortcuts.toggleMiniTimer\" is missing"},
        Case{"NotificationBodyMissing", "send_clickable_notification", Json{{"title", "Done"}},
             "invalid args for command \"send_clickable_notification\": field \"body\" is missing"},
        Case{"OwnerIdNull", "clear_mini_timer_owner", Json{{"ownerId", nullptr}},
             "invalid args for command \"clear_mini_timer_owner\": field \"ownerId\" must be a "
             "string"},
        Case{"NoArgumentsAsNull", "show_main_window", nullptr, ""},
        Case{"NoArgumentsWithExtraMembers", "show_main_window", Json{{"unused", 1}}, ""},
        Case{"NoArgumentsNotAnObject", "prepare_for_update", "x",
             "invalid args for command \"prepare_for_update\": arguments must be an object"},
        Case{"UnknownCommand", "make_coffee", Json::object(), "unknown command \"make_coffee\""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Looks the names up without dispatching them, so no handler runs and no arguments are needed. A
// command missing from this list does not fail the test; a new one has to be added here to be
// covered.
TEST(CommandTable, DeclaresEveryHostCommandAndShellService) {
  FakeShell shell;
  HostCore host(shell, HostOptions{});
  for (const char* name : {"show_main_window",
                           "get_desktop_system_settings",
                           "sync_desktop_preferences",
                           "update_tray_summary",
                           "sync_mini_timer",
                           "get_mini_timer_state",
                           "show_mini_timer",
                           "hide_mini_timer",
                           "clear_mini_timer_owner",
                           "dispatch_mini_timer_action",
                           "set_launch_at_startup",
                           "set_start_minimized",
                           "sync_taskbar_progress",
                           "configure_global_shortcuts",
                           "send_clickable_notification",
                           "prepare_for_update",
                           "restore_after_update_failure",
                           "get_deep_link_launch_urls",
                           "open_url",
                           "get_app_version",
                           "is_notification_permission_granted",
                           "request_notification_permission"}) {
    EXPECT_TRUE(host.commands().contains(name)) << name;
  }
}

// An exception that left dispatch would reach the caller instead of an answer. The table must turn
// it into an error result made of the command's name and the exception's what() text. The null
// arguments are valid for NoArgs, so the handler is really entered.
TEST(CommandTable, HandlerExceptionBecomesAPlainError) {
  CommandTable table;
  table.add<NoArgs>(
      "explode", [](const NoArgs&) -> CommandResult { throw std::runtime_error("disk on fire"); });
  const auto result = table.dispatch("explode", nullptr);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "command \"explode\" failed: disk on fire");
}

// Reads a snapshot without "context" and writes it back: the absent optional must return as null
// in its usual place between "status" and "stage", not vanish or move to the end.
TEST(Records, WriteKeepsMemberOrderAndNullsForAbsentOptionals) {
  auto snapshot = readRecord<MiniTimerSnapshot>(snapshotWithout("context"));
  ASSERT_TRUE(snapshot.ok()) << snapshot.error();
  const Json written = toJson(*snapshot);
  std::vector<std::string> names;
  for (const auto& member : written.items()) {
    names.push_back(member.key());
  }
  // Order is compared as a list of names because these are not alphabetical: a Json type that
  // sorted its members would fail here.
  EXPECT_EQ(names, (std::vector<std::string>{"authenticated", "ownerId", "sessionKey", "active",
                                             "running", "canSkip", "status", "context", "stage",
                                             "displaySeconds", "capturedAt", "deadlineAt",
                                             "clockDirection", "theme", "language", "labels"}));
  EXPECT_TRUE(written["context"].is_null());
  EXPECT_EQ(written["capturedAt"], 1765800000000.5);
  // Starts from the full snapshot and overwrites "context" in place, so all the other members must
  // come back with the values they went in with.
  Json expected = validSnapshot();
  expected["context"] = nullptr;
  EXPECT_EQ(written, expected);
}

// Both ends of the 32-bit range are accepted and one step beyond each is refused. Without a range
// check, narrowing 2147483648 would typically wrap to -2147483648 and put the window far off the
// screen. Fractions are refused rather than rounded, and a lone x does not get a default y.
TEST(Records, WindowPositionIsASigned32BitPair) {
  struct PositionCase {
    const char* text;
    bool accepted;
  };
  for (const auto& c :
       {PositionCase{R"({"x":1516,"y":24})", true},
        PositionCase{R"({"x":-2147483648,"y":2147483647})", true},
        PositionCase{R"({"x":2147483648,"y":0})", false},
        PositionCase{R"({"x":-2147483649,"y":0})", false},
        PositionCase{R"({"x":1.5,"y":0})", false}, PositionCase{R"({"x":1})", false}}) {
    // The JSON text is attached to the failure, since all the cases share this one check.
    EXPECT_EQ(readRecord<StoredWindowPosition>(Json::parse(c.text)).ok(), c.accepted) << c.text;
  }
}

}  // namespace
}  // namespace veltumo
