// Reading the process environment: a variable's value, or nothing when it is not set.
#pragma once

#include <optional>
#include <string>

namespace veltumo {

std::optional<std::string> environmentValue(const char* name);

}  // namespace veltumo
