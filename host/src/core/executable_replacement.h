// Installing an update on Linux: the verified package is the new executable (the UI is embedded
// in it). It is copied next to the running executable, checked again there, and renamed over it,
// so the program is either the old or the new file, never a half-written one.
#pragma once

#include <filesystem>
#include <functional>

#include "core/result.h"

namespace veltumo {

// `verify` checks the copy before it replaces `target`; its error stops the install.
Status replaceExecutable(const std::filesystem::path& package,
                         const std::filesystem::path& target,
                         const std::function<Status(const std::filesystem::path&)>& verify);

}  // namespace veltumo
