// Helpers shared by the host's unit tests.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "core/guarded.h"
#include "core/json.h"

namespace veltumo::testing {

// Makes a guarded member unusable the way production code would: its holder throws.
template <class T>
void breakLock(Guarded<T>& guarded) {
  try {
    guarded.with([](T&) { throw std::runtime_error("holder failed"); });
  } catch (const std::runtime_error&) {
  }
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("veltumo-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The "sync_mini_timer" arguments of a signed-in user with a running focus session.
inline Json signedInSyncArgs(const std::string& mode) {
  return Json{{"sync",
               {{"mode", mode},
                {"alwaysOnTop", true},
                {"snapshot",
                 {{"authenticated", true},
                  {"sessionKey", "user-1:1"},
                  {"active", true},
                  {"running", true},
                  {"canSkip", false},
                  {"status", "FOCUS"},
                  {"displaySeconds", 60},
                  {"capturedAt", 0},
                  {"clockDirection", "down"},
                  {"theme", "dark"},
                  {"language", "en"},
                  {"labels",
                   {{"idle", "Ready"},
                    {"pause", "Pause"},
                    {"resume", "Resume"},
                    {"skip", "Skip"},
                    {"hide", "Hide"}}}}}}}};
}

}  // namespace veltumo::testing
