#pragma once

// The host's own logging library: the class whose members paramtrans.dll imports.
#include <string>

#if defined(_WIN32)
#if defined(HOST_LOGGER_BUILDING)
#define HOST_LOGGER_API __declspec(dllexport)
#else
#define HOST_LOGGER_API __declspec(dllimport)
#endif
#else
#define HOST_LOGGER_API __attribute__((visibility("default")))
#endif

class Tracewell {
 public:
  HOST_LOGGER_API static void put(const std::string& logFile, const std::string& function,
                                  const std::string& message);
  HOST_LOGGER_API static void sync();
};
