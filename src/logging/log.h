#pragma once

#include <string>

#include "logging/Tracewell.h"

// Every entry of the translator goes to this file, relative to the working directory.
inline const std::string kLogFile = "DebugMessage/Quarvel.log";

inline void logLine(const std::string& function, const std::string& message) {
  Tracewell::put(kLogFile, function, message);
}
