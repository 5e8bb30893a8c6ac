/*
 * Turns path text into a Boost path and time stamps into local-time text, with the platform's
 * variant chosen at compile time.
 */
#include "jsonio/nativePath.h"

#include <ctime>

boost::filesystem::path toNativePath(const std::string& path) {
#if defined(_WIN32)
  return boost::filesystem::path(path);
#else
  std::string native;
  native.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // Two backslashes in a row between a and b give a/b: the first adds the slash, the second
    // nothing.
    if (path[i] != '\\') {
      native += path[i];
    } else if (i == 0 || path[i - 1] != '\\') {
      native += '/';  // the first backslash of a run; the rest of the run adds nothing
    }
  }
  return boost::filesystem::path(native);
#endif
}

std::string formatLocalTime(std::time_t time) {
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}
