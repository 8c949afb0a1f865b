#include "core/file_io.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace veltumo {

namespace {
std::string systemText() {
  return std::generic_category().message(errno != 0 ? errno : EIO);
}
}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) {
    return std::nullopt;
  }
  return contents.str();
}

Status replaceFile(const std::filesystem::path& path, const std::string& contents) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    return Err("could not create " + path.parent_path().string() + ": " + error.message());
  }
  // A name of its own for each write: two writers (the UI thread and a worker) never share
  // or truncate each other's temporary file, and the last rename wins whole.
  static std::atomic<unsigned long> writes = 0;
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++writes);
  errno = 0;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      return Err("could not write " + path.string() + ": " + systemText());
    }
    out << contents;
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return Err("could not write " + path.string() + ": " + systemText());
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Err("could not write " + path.string() + ": " + error.message());
  }
  return Ok();
}

}  // namespace veltumo
