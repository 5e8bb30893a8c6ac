/*
 * Fills in the fixed log file for callers that name none; assignment just returns the target
 * unchanged.
 */
#include "Tracewell.h"

#include "logging/logFile.h"

void Tracewell::put(const std::string& function, const std::string& message) {
  put(paramtrans::kLogFile, function, message);
}

Tracewell& Tracewell::operator=(const Tracewell&) {
  return *this;
}

Tracewell& Tracewell::operator=(Tracewell&&) noexcept {
  return *this;
}
