#pragma once

#include <string>

#include "logging/Tracewell.h"
#include "logging/logFile.h"

inline void logLine(const std::string& function, const std::string& message) {
  Tracewell::put(kLogFile, function, message);
}
