#pragma once

#include <string>
#include <vector>

#include "common/Result.h"

namespace veltumo {

struct CommandOutput {
  int exitCode = -1;   // -1 when killed by a signal
  std::string output;  // stdout and stderr together
};

// Runs argv[0] (looked up in PATH) with exactly these arguments: no shell, so no argument is ever
// re-parsed. The child gets its own session and none of our descriptors besides a pipe for its
// output. Errors only when it could not be started.
Result<CommandOutput, std::string> runCommand(const std::vector<std::string>& argv);

}  // namespace veltumo
