/*
 * Runs an external program and collects what it prints: the forked child points its output at a
 * pipe and executes the program, while the parent reads that pipe to its end and then fetches the
 * exit status.
 */
#include "common/Subprocess.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltumo {
namespace {

void closeInheritedDescriptors() {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) {
    return;
  }
#endif
  for (int fd = 3; fd < 4096; ++fd) {
    ::close(fd);
  }
}

}  // namespace

Result<CommandOutput, std::string> runCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) {
    return fail(std::string("empty command"));
  }
  // Built before the fork so that the child need not allocate; the pointers borrow from argv.
  std::vector<char*> args;
  for (const auto& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    return fail("pipe: " + std::string(std::strerror(errno)));
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return fail("fork: " + std::string(std::strerror(errno)));
  }
  if (pid == 0) {
    ::setsid();
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
    }
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    closeInheritedDescriptors();
    ::execvp(args[0], args.data());
    // Reached only when execvp fails, so a missing program shows up as exit code 127 with this
    // text as output.
    const char* message = "cannot execute command\n";
    (void)!::write(2, message, std::strlen(message));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  CommandOutput result;
  char buffer[4096];
  // End of file comes only because the parent closed its own write end. Reading before waitpid
  // keeps a child with much output from blocking on a full pipe.
  for (;;) {
    ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace veltumo
