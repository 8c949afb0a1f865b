/*
 * Writes log lines to stderr: the three public functions pass their level to write, which stamps
 * the line in UTC.
 */
#include "common/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace veltumo {
namespace {

std::mutex logMutex;

void write(const char* level, std::string_view message) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // Held around the output so that lines from different threads do not mix.
  std::lock_guard lock(logMutex);
  // A string_view need not end in a zero byte, so its length goes along as the precision.
  std::fprintf(stderr, "%s %s %.*s\n", stamp, level, static_cast<int>(message.size()),
               message.data());
}

}  // namespace

void logInfo(std::string_view message) {
  write("INFO", message);
}
void logWarn(std::string_view message) {
  write("WARN", message);
}
void logError(std::string_view message) {
  write("ERROR", message);
}

}  // namespace veltumo
