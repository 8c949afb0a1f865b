/*
 * Starts child processes with fork and exec, polls them without blocking, and ends them with
 * SIGTERM and then, if needed, SIGKILL. start hands out the child's pid; exitStatus and stop both
 * reap it with waitpid. The kernel gives up an exit status only once, so the code goes into
 * ended_, guarded by lock_, and later questions about the process are answered from there.
 */
#include "shell/posix_process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace veltumo {

namespace {

// Folds both ways of ending into one number, as shells do: exit(3) gives 3, death by SIGKILL (9)
// gives 128 + 9 = 137.
int statusCode(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<ProcessId> PosixProcessRunner::start(const ProcessSpec& spec) {
  if (spec.argv.empty() || spec.argv.front().empty()) {
    return Err("no program to start");
  }
  const Descriptor log(
      ::open(spec.errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (log.get() < 0) {
    return Err("cannot write " + spec.errorLog.string() + ": " + std::strerror(errno));
  }
  const Descriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (nothing.get() < 0) {
    return Err(std::string("cannot open /dev/null: ") + std::strerror(errno));
  }
  // Everything the child needs is prepared before the fork: after it, only calls that are safe
  // in a copy of a threaded process.
  std::vector<char*> argv;
  // The pointers lead into the strings of spec, which outlive the exec; execv does not write to
  // them, so casting const away does no harm.
  for (const auto& argument : spec.argv) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  static constexpr char kExecFailed[] = "the program could not be executed\n";
  // Taken before the fork, so the child can tell its real parent from the process that adopts an
  // orphan.
  const pid_t parent = ::getpid();

  const pid_t child = ::fork();
  if (child < 0) {
    return Err(std::string("fork failed: ") + std::strerror(errno));
  }
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) {
      ::_exit(127);  // the host ended before the death signal was armed
    }
    // A signal mask survives both fork and exec: a SIGTERM blocked in the calling thread would
    // stay blocked in the child, and stop could not end it politely.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(nothing.get(), STDIN_FILENO);
    ::dup2(nothing.get(), STDOUT_FILENO);  // the server prints its key there
    ::dup2(log.get(), STDERR_FILENO);
    ::execv(argv[0], argv.data());
    // Reached only when execv failed, since a successful one does not return. The text lands in
    // the error log, without its terminating zero.
    [[maybe_unused]] const auto written =
        ::write(STDERR_FILENO, kExecFailed, sizeof kExecFailed - 1);
    ::_exit(127);
  }
  return static_cast<ProcessId>(child);
}

std::optional<int> PosixProcessRunner::exitStatus(ProcessId process) {
  const std::lock_guard held(lock_);
  if (auto ended = ended_.find(process); ended != ended_.end()) {
    return ended->second;
  }
  int status = 0;
  const pid_t waited = ::waitpid(process, &status, WNOHANG);
  if (waited == 0) {
    return std::nullopt;
  }
  // When waitpid fails, for instance because the process is no child of ours, -1 is recorded and
  // returned instead of an error.
  const int code = waited == process ? statusCode(status) : -1;
  ended_[process] = code;
  return code;
}

Status PosixProcessRunner::stop(ProcessId process, std::chrono::milliseconds grace) {
  if (exitStatus(process)) {
    return Ok();
  }
  if (::kill(process, SIGTERM) != 0 && errno != ESRCH) {
    return Err(std::string("cannot stop the local backend service: ") + std::strerror(errno));
  }
  const auto step = std::chrono::milliseconds(50);
  // Polls before each sleep: a grace of 120 ms looks at 0, 50 and 100 ms and kills at about 150
  // ms. A grace of zero kills at once.
  for (auto waited = std::chrono::milliseconds(0); waited < grace; waited += step) {
    if (exitStatus(process)) {
      return Ok();
    }
    sleepFor(step);
  }
  ::kill(process, SIGKILL);
  // SIGKILL cannot be caught, so this wait blocks without a time limit. It also reaps the child,
  // which would otherwise remain a zombie.
  int status = 0;
  const pid_t waited = ::waitpid(process, &status, 0);
  const std::lock_guard held(lock_);
  ended_[process] = waited == process ? statusCode(status) : -1;
  return Err("the local backend service did not stop within " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(grace).count()) +
             " s and was killed");
}

void PosixProcessRunner::sleepFor(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace veltumo
