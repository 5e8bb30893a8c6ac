#pragma once

#include <string>

namespace paramtrans {

// Every entry of the translator goes to this file, relative to the working directory: the
// translator's log lines (logging/log.h) and the host's calls that name no file
// (logging/Tracewell.cpp).
inline const std::string kLogFile = "DebugMessage/Quarvel.log";

}  // namespace paramtrans
