/*
 * Replaces the executable in steps that leave the old one in place until the last. The package is
 * copied to a temporary file beside the target and flushed to disk, the caller's verify checks
 * that copy, and a rename then puts it in place. A failure after the temporary file is created, up
 * to and including the rename, removes it and returns an error.
 */
#include "core/executable_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace veltumo {

namespace {

// Reads errno, so it must be called before any other system call can overwrite it.
std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Sole owner of a descriptor; copying is disabled because two owners would close the same number
// twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

Status copyInto(const std::filesystem::path& from, int to) {
  FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.ok()) {
    return Err(systemError("the downloaded update cannot be read"));
  }
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return Err(systemError("the downloaded update cannot be read"));
    }
    if (got == 0) {
      break;
    }
    // write may take fewer bytes than offered. If it takes 40000 of 65536, the next call starts at
    // offset 40000 with 25536 left.
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(to, buffer.data() + written, static_cast<size_t>(got - written));
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put < 0) {
        return Err(systemError("the update cannot be written"));
      }
      written += put;
    }
  }
  // Flushed before the rename, so that a crash cannot leave the target's name on data that never
  // reached the disk.
  if (::fsync(to) != 0) {
    return Err(systemError("the update cannot be written"));
  }
  return Ok();
}

}  // namespace

Status replaceExecutable(const std::filesystem::path& package,
                         const std::filesystem::path& target,
                         const std::function<Status(const std::filesystem::path&)>& verify) {
  if (target.empty()) {
    return Err("the running executable is unknown");
  }
  struct stat current {};
  if (::stat(target.c_str(), &current) != 0) {
    return Err(systemError("the running executable cannot be found"));
  }
  const std::filesystem::path folder = target.parent_path();
  std::random_device random;
  // In the target's own folder because rename cannot cross file systems.
  const std::filesystem::path temporary =
      folder / ("." + target.filename().string() + ".update-" + std::to_string(random()));
  {
    // O_EXCL fails if the name already exists, so the later unlink calls only remove a file
    // created here. The block closes the descriptor before verify runs; Linux refuses to execute a
    // file that is open for writing.
    FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRWXU));
    if (!out.ok()) {
      return Err(systemError("the update cannot be written next to " + target.string()));
    }
    if (auto copied = copyInto(package, out.get()); !copied) {
      ::unlink(temporary.c_str());
      return copied;
    }
  }
  // What replaces the program is exactly what was checked.
  if (auto verified = verify(temporary); !verified) {
    ::unlink(temporary.c_str());
    return verified;
  }
  // Keeps the old permission bits and makes sure the owner can execute: 0755 stays 0755, while
  // 0644 becomes 0744. Bits above 0777, such as set-user-ID, are dropped.
  const mode_t mode = (current.st_mode & 0777) | S_IXUSR;
  if (::chmod(temporary.c_str(), mode) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
    // The text is built before unlink, which could change errno.
    const std::string error = systemError("the update cannot replace " + target.string());
    ::unlink(temporary.c_str());
    return Err(error);
  }
  // Flushing the folder makes the rename itself durable. Its failure is ignored, since the new
  // program is already in place.
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.ok()) {
    (void)::fsync(directory.get());
  }
  return Ok();
}

}  // namespace veltumo
