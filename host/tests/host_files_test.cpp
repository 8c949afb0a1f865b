// The host's own files and folders: preferences, the mini timer position, the data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/data_folder.h"
#include "core/file_io.h"
#include "core/mini_timer_position_file.h"
#include "core/preferences_file.h"
#include "test_support.h"

namespace veltumo {
namespace {

using testing::TempFolder;

// Exercises the host's stored state against real files in temporary folders, comparing whole
// values rather than single fields. Preference loading is driven by a table: a row's text is
// written to disk, loaded and compared with a value built by prefs(), while the save test checks
// the exact bytes and then loads them back. The later tests cover the mini timer position, four
// threads replacing one file, and the choice of data folder, which works on path text alone. An
// absent folder, passed as nullopt, runs through several of them as a normal input.
DesktopNativePreferences prefs(bool startMinimized, DesktopShortcutBindings shortcuts = {}) {
  return DesktopNativePreferences{startMinimized, std::move(shortcuts)};
}

struct PreferencesCase {
  const char* name;
  std::optional<std::string> text;  // empty: no file
  DesktopNativePreferences expected;
};

class LoadPreferences : public ::testing::TestWithParam<PreferencesCase> {};

TEST_P(LoadPreferences, FallsBackToCompleteDefaultsOnAnyFailure) {
  const PreferencesCase& c = GetParam();
  TempFolder folder;
  // A missing file and an empty one are separate cases: nullopt writes nothing, while "" still
  // creates a file of zero bytes.
  if (c.text) {
    std::ofstream(folder.path() / "desktop-preferences.json") << *c.text;
  }
  EXPECT_EQ(loadPreferencesFile(folder.path()), c.expected);
}

// Each binding differs from its default, so a load that fell back to defaults cannot pass for one
// that read the file.
const DesktopShortcutBindings kCustom{"Ctrl+Alt+T", "Ctrl+Alt+O", "Super+M"};

// An absent member keeps its default, but a bad one discards the whole file: PartialShortcuts sets
// startMinimized to true and still expects false, because toggleMiniTimer is missing. Whitespace
// around the object is accepted, a second value after it is not.
INSTANTIATE_TEST_SUITE_P(
    Files,
    LoadPreferences,
    ::testing::Values(
        PreferencesCase{"Missing", std::nullopt, prefs(false)},
        PreferencesCase{"Empty", "", prefs(false)},
        PreferencesCase{"NotJson", "start minimized please", prefs(false)},
        PreferencesCase{"NotAnObject", "[true]", prefs(false)},
        PreferencesCase{"OnlyStartMinimized", R"({"startMinimized":true})", prefs(true)},
        PreferencesCase{"Full",
                        " \n{\"startMinimized\":true,\"shortcuts\":{\"toggleTimer\":\"Ctrl+Alt+T\","
                        "\"openVeltumo\":\"Ctrl+Alt+O\",\"toggleMiniTimer\":\"Super+M\"}}\t\n",
                        prefs(true, kCustom)},
        PreferencesCase{"UnknownMembersIgnored",
                        R"({"theme":"dark","startMinimized":true,"shortcuts":{"toggleTimer":)"
                        R"("Ctrl+Alt+T","openVeltumo":"Ctrl+Alt+O","toggleMiniTimer":"Super+M",)"
                        R"("extra":1}})",
                        prefs(true, kCustom)},
        PreferencesCase{"PartialShortcuts",
                        R"({"startMinimized":true,"shortcuts":{"toggleTimer":"Ctrl+Alt+T",)"
                        R"("openVeltumo":"Ctrl+Alt+O"}})",
                        prefs(false)},
        PreferencesCase{
            "ShortcutNotText",
            R"({"shortcuts":{"toggleTimer":1,"openVeltumo":"a","toggleMiniTimer":"b"}})",
            prefs(false)},
        PreferencesCase{"StartMinimizedNotBoolean", R"({"startMinimized":"yes"})", prefs(false)},
        PreferencesCase{"StartMinimizedNull", R"({"startMinimized":null})", prefs(false)},
        PreferencesCase{"TrailingText", R"({"startMinimized":true} {})", prefs(false)},
        PreferencesCase{"Truncated", R"({"startMinimized":true,"shortc)", prefs(false)},
        PreferencesCase{"NotUtf8", "{\"startMinimized\":true,\"x\":\"\xff\xfe\"}", prefs(false)}),
    [](const ::testing::TestParamInfo<PreferencesCase>& info) {
      // The row name becomes part of the test name, so GoogleTest needs it unique within the suite
      // and free of spaces and punctuation.
      return std::string(info.param.name);
    });

TEST(PreferencesFile, SavesCompactJsonInFixedOrderCreatingTheFolder) {
  TempFolder root;
  // Neither level exists yet, so the save has to create "config" as well as the folder inside it.
  const auto folder = root.path() / "config" / "com.veltumo.app";
  ASSERT_TRUE(savePreferencesFile(folder, prefs(true, kCustom)).ok());
  EXPECT_EQ(readWholeFile(folder / "desktop-preferences.json"),
            R"({"startMinimized":true,"shortcuts":{"toggleTimer":"Ctrl+Alt+T",)"
            R"("openVeltumo":"Ctrl+Alt+O","toggleMiniTimer":"Super+M"}})");
  EXPECT_EQ(loadPreferencesFile(folder), prefs(true, kCustom));
  // Spells out the default bindings as text. The table's prefs(false) takes them from the type, so
  // it would follow a changed default without failing.
  EXPECT_EQ(serializePreferences({}),
            R"({"startMinimized":false,"shortcuts":{"toggleTimer":"Ctrl+Alt+Space",)"
            R"("openVeltumo":"Ctrl+Alt+S","toggleMiniTimer":"Ctrl+Alt+M"}})");
}

TEST(PreferencesFile, SaveFailuresAreAnswered) {
  const auto noFolder = savePreferencesFile(std::nullopt, prefs(true));
  ASSERT_FALSE(noFolder.ok());
  EXPECT_EQ(noFolder.error(), "desktop preferences path unavailable");

  TempFolder root;
  // A regular file in the middle of the path makes creating the folder fail whatever rights the
  // test runs with, which a read-only folder would not do for root.
  std::ofstream(root.path() / "blocker") << "a file where the folder should be";
  const auto blocked =
      savePreferencesFile(root.path() / "blocker" / "com.veltumo.app", prefs(true));
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().find("blocker"), std::string::npos) << blocked.error();
}

TEST(MiniTimerPositionFile, ReadsOnlyAValidPosition) {
  struct Case {
    std::optional<std::string> text;
    std::optional<StoredWindowPosition> expected;
  };
  // Negative coordinates and unknown members are accepted; a number given as text or a missing
  // member yields no position. 4294967296 is 2^32, which cut to 32 bits would become 0 and look
  // like a valid position, so it must be rejected.
  for (const auto& c :
       {Case{std::nullopt, std::nullopt},
        Case{R"({"x":1516,"y":24})", StoredWindowPosition{1516, 24}},
        Case{R"({"x":-300,"y":-2,"monitor":1})", StoredWindowPosition{-300, -2}},
        Case{R"({"x":"1516","y":24})", std::nullopt}, Case{R"({"x":1516})", std::nullopt},
        Case{R"({"x":4294967296,"y":0})", std::nullopt}, Case{"garbage", std::nullopt}}) {
    // A new folder for each case keeps the previous case's file from being read.
    TempFolder folder;
    if (c.text) {
      std::ofstream(folder.path() / "mini-timer-position.json") << *c.text;
    }
    EXPECT_EQ(loadMiniTimerPosition(folder.path()), c.expected) << c.text.value_or("(none)");
  }
  EXPECT_EQ(loadMiniTimerPosition(std::nullopt), std::nullopt);
}

// The UI thread and workers may replace the same file at once (the mini timer position is saved
// by hides on either): every write succeeds, the file always holds one whole version, and no
// temporary file is left behind.
TEST(ReplaceFile, ConcurrentWritersEachLandWhole) {
  TempFolder folder;
  const auto file = folder.path() / "mini-timer-position.json";
  std::atomic<int> failures = 0;
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 4; ++writer) {
    // The index is captured by value because the loop goes on changing its variable while the
    // thread runs.
    writers.emplace_back([&, writer] {
      // Length and letter both identify the writer: writer 2 writes 4098 times 'c'. Mixed or cut
      // contents therefore match no writer.
      const std::string contents(4096 + writer, static_cast<char>('a' + writer));
      for (int i = 0; i < 200; ++i) {
        if (!replaceFile(file, contents)) {
          ++failures;
        }
      }
    });
  }
  // Joining first means the checks below see the final state, with no replacement still under way.
  for (auto& writer : writers) {
    writer.join();
  }
  EXPECT_EQ(failures, 0);
  const auto text = readWholeFile(file);
  ASSERT_TRUE(text && !text->empty());
  // Any writer may have come last, so the first letter tells which one to expect: 'c' gives 2, and
  // the text must then be exactly 4098 times 'c'.
  const int writer = text->front() - 'a';
  EXPECT_EQ(*text, std::string(4096 + writer, text->front()));
  const auto entries = std::distance(std::filesystem::directory_iterator(folder.path()),
                                     std::filesystem::directory_iterator());
  // The target is the only entry allowed; a leftover temporary file would raise the count.
  EXPECT_EQ(entries, 1);
}

TEST(DataFolder, UsesXdgConfigHomeElseHomeConfig) {
  using P = std::filesystem::path;
  // Only an absolute first argument is used. Unset, empty and relative values all fall back to
  // .config under the home folder, in line with the XDG rule that relative paths are ignored.
  EXPECT_EQ(resolveDataFolder("/x/cfg", "/home/u"), P("/x/cfg/com.veltumo.app"));
  EXPECT_EQ(resolveDataFolder(std::nullopt, "/home/u"), P("/home/u/.config/com.veltumo.app"));
  EXPECT_EQ(resolveDataFolder("", "/home/u"), P("/home/u/.config/com.veltumo.app"));
  EXPECT_EQ(resolveDataFolder("relative/cfg", "/home/u"), P("/home/u/.config/com.veltumo.app"));
  // With neither folder known the answer is nullopt, the same input that savePreferencesFile
  // reports as an unavailable path and loadMiniTimerPosition reads as no position.
  EXPECT_EQ(resolveDataFolder(std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace veltumo
