/*
 * Copies a variable's value; one set to "" gives an empty string, not an empty optional.
 */
#include "core/environment.h"

#include <cstdlib>

namespace veltumo {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace veltumo
