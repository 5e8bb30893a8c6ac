/*
 * Sends each line to kLogFile through the three-argument put, bypassing the two-argument overload.
 */
#pragma once

#include <string>

#include "logging/Tracewell.h"
#include "logging/logFile.h"

namespace paramtrans {

inline void logLine(const std::string& function, const std::string& message) {
  Tracewell::put(kLogFile, function, message);
}

}  // namespace paramtrans
