// What the local backend launcher asks of the operating system: starting a program as a child of
// the host, asking whether it still runs, stopping it, and waiting between polls. Implementations
// live in the shell; tests use a fake that never sleeps.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace veltumo {

struct ProcessSpec {
  // The program (an absolute path) and its arguments.
  std::vector<std::string> argv;
  // Where the child's standard error goes (created or truncated, owner-only); its standard
  // output is dropped.
  std::filesystem::path errorLog;
};

using ProcessId = int;

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Starts the program. The child also ends when the host process ends, however it ends.
  virtual Result<ProcessId> start(const ProcessSpec& spec) = 0;
  // Empty while the child runs; its exit status (or 128 + signal) once it has ended.
  virtual std::optional<int> exitStatus(ProcessId process) = 0;
  // Asks the child to stop (SIGTERM), waits up to `grace` for it, then kills it.
  virtual Status stop(ProcessId process, std::chrono::milliseconds grace) = 0;
  // The pause between two polls of a starting child.
  virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

}  // namespace veltumo
