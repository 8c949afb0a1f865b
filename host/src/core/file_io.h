// Whole-file reading and replacing for the host's small files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace veltumo {

std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Creates the folder if needed and replaces the file through a temporary file and a rename, so
// a crash never leaves a half-written file. Errors carry the system's text.
Status replaceFile(const std::filesystem::path& path, const std::string& contents);

}  // namespace veltumo
