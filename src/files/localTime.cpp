#include <ctime>
#include <string>

#include "files/fileSystem.h"

namespace paramtrans::files {

namespace {

std::string format(std::time_t time, const char* pattern) {
  std::tm local{};
  // The C runtime's thread-safe conversion: the two systems spell it differently.
#if defined(_WIN32)
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  char text[32];
  const size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, n);
}

}  // namespace

std::string formatLocalTime(std::time_t time) {
  return format(time, "%Y-%m-%d %H:%M:%S");
}

std::string formatLocalTimeForName(std::time_t time) {
  return format(time, "%Y%m%d-%H%M%S");
}

}  // namespace paramtrans::files
