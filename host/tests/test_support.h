// Helpers shared by the host's unit tests.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "core/guarded.h"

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

}  // namespace veltumo::testing
