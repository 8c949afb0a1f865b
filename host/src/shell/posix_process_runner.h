// ProcessRunner over fork and exec. A child started here is sent SIGTERM by the kernel when the
// host's main thread ends, so a crashed or killed host never leaves its backend behind.
// Start children from the main thread: the death signal follows the thread that forked.
#pragma once

#include <map>
#include <mutex>

#include "core/process_runner.h"

namespace veltumo {

class PosixProcessRunner : public ProcessRunner {
 public:
  Result<ProcessId> start(const ProcessSpec& spec) override;
  std::optional<int> exitStatus(ProcessId process) override;
  Status stop(ProcessId process, std::chrono::milliseconds grace) override;
  void sleepFor(std::chrono::milliseconds duration) override;

 private:
  // Children already waited for: their ids may belong to other processes by now.
  std::mutex lock_;
  std::map<ProcessId, int> ended_;
};

}  // namespace veltumo
