#pragma once

#include <string_view>

namespace veltumo {

// One line on stderr with a timestamp and level. Never pass secrets, tokens or bodies.
void logInfo(std::string_view message);
void logWarn(std::string_view message);
void logError(std::string_view message);

}  // namespace veltumo
